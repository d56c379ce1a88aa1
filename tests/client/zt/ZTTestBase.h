#pragma once

#include "client/session/Dm.h"
#include "tests/client/QStringPrinter.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

namespace ko::test {

/// The installation layout: a real KoServer in <root>/Server with demonstration data, the
/// client's folder <root>/Client beside it with SysConfig.ini pointing at the server, the data
/// module, and a connection of the test's own to look at the system database.
class ZTTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return QString::fromStdString(m_root.path()); }
    QString clientHome() const { return root() + "Client/"; }
    QString serverData() const { return root() + "Server/data/"; }
    /// Runs a statement on the system database.
    void execSystem(const std::string &text, const std::vector<Value> &params = {}) const;
    /// The rows of a query on the system database, each row's columns joined by "|".
    std::vector<std::string> systemRows(const std::string &text) const;
    void writeSysConfig(const QString &extra = {}) const;
    QString sysConfigValue(const QString &key) const;

    TempDir m_root;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<transport::RemoteConnection> m_check;
    std::unique_ptr<client::TData> m_data;
};

} // namespace ko::test
