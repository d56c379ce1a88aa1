#pragma once

#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace ko::test {

/// A test with its own server folder (demonstration data), a real KoServer serving it, and a
/// connected client that has chosen account set 001.
class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A further client connection, with account set 001 chosen unless told otherwise.
    std::unique_ptr<transport::RemoteConnection> connectClient(bool chooseAccount = true);
    /// Runs statements on the account database through the generic provider.
    void exec(const std::string &text);
    transport::ResultSet query(const std::string &text);

    /// Further options for the server, set before SetUp runs.
    std::vector<std::string> m_serverArgs;
    /// How the fixture's clients connect, set before SetUp runs.
    transport::TlsSettings m_clientTls;
    TempDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<transport::RemoteConnection> m_client;
};

} // namespace ko::test
