#pragma once

#include "tests/support/PgTestDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace ko::test {

/// Where the account database of a test's server lives.
enum class Engine { Sqlite, Postgres };
/// The engine's name, for the names of parameterised tests.
std::string engineName(const ::testing::TestParamInfo<Engine> &info);
/// How a failing parameterised test names its engine.
void PrintTo(Engine engine, std::ostream *os);

/// Names the throwaway database in the settings of the server folder `home` and lays it out
/// with KoServer --init-postgres, as an installation does; throws when that fails.
void layOutPostgres(const std::string &home, const PgTestDatabase &pg);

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

    /// The database kind ConnectAct asks for on this fixture's engine.
    int databaseKind() const { return m_engine == Engine::Postgres ? 1 : 0; }
    /// What a refused duplicate row key says on this fixture's engine.
    const char *duplicateKeyText() const
    {
        return m_engine == Engine::Postgres ? "duplicate key" : "UNIQUE";
    }

    /// The engine of the account database, set before SetUp runs.
    Engine m_engine = Engine::Sqlite;
    /// On PostgreSQL: the throwaway account database, laid out by KoServer --init-postgres.
    std::unique_ptr<PgTestDatabase> m_pg;
    /// Further options for the server, set before SetUp runs.
    std::vector<std::string> m_serverArgs;
    /// How the fixture's clients connect, set before SetUp runs.
    transport::TlsSettings m_clientTls;
    TempDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<transport::RemoteConnection> m_client;
};

/// A server test that runs once on each engine.
class EngineServerFixture : public ServerFixture, public ::testing::WithParamInterface<Engine>
{
protected:
    void SetUp() override
    {
        m_engine = GetParam();
        ServerFixture::SetUp();
    }
};

} // namespace ko::test

/// Runs the TEST_Ps of a suite derived from EngineServerFixture on each engine.
#define KO_ON_BOTH_ENGINES(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
            Engines, suite,                                                                        \
            ::testing::Values(ko::test::Engine::Sqlite, ko::test::Engine::Postgres),               \
            ko::test::engineName)
