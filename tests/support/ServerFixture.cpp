/*
 * Builds each fixture test's world in order: a fresh server folder with demonstration data, and on
 * PostgreSQL a throwaway database laid out for that folder. Then it starts a KoServer on the
 * folder and connects a client that has chosen account set 001. Statements from tests go through
 * that client on provider pTmp.
 */
#include "tests/support/ServerFixture.h"

#include "shared/IniFile.h"

#include <stdexcept>

namespace ko::test {

// Gives each instantiated test its name suffix, so one TEST_P runs under both a Sqlite and a
// Postgres name.
std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Postgres ? "Postgres" : "Sqlite";
}

void PrintTo(Engine engine, std::ostream *os)
{
    *os << (engine == Engine::Postgres ? "Postgres" : "Sqlite");
}

void layOutPostgres(const std::string &home, const PgTestDatabase &pg)
{
    // The settings are written and saved before the init run, which is handed only the folder.
    IniFile ini(home + "KoServer.ini");
    ini.write("Connection", "ServerName", pg.serverText());
    ini.write("Connection", "DatabaseName", pg.name());
    ini.write("Connection", "UserId", pg.param("user"));
    if (!ini.save())
        throw std::runtime_error("cannot write " + ini.path());
    const ProgramResult r = runProgram(ServerProcess::serverBinary(), {"--init-postgres", home});
    if (r.status != 0)
        throw std::runtime_error("KoServer --init-postgres failed: " + r.err);
}

void ServerFixture::SetUp()
{
    ServerProcess::initFolder(m_dir.path());
    if (m_engine == Engine::Postgres) {
        m_pg = std::make_unique<PgTestDatabase>();
        layOutPostgres(m_dir.path(), *m_pg);
    }
    m_server = std::make_unique<ServerProcess>(m_dir.path(), m_serverArgs);
    m_client = connectClient();
}

// Releases in the reverse of SetUp's order: the client goes before the server stops, and the
// server stops before the throwaway database is dropped.
void ServerFixture::TearDown()
{
    m_client.reset();
    m_server.reset();
    m_pg.reset();
}

std::unique_ptr<transport::RemoteConnection> ServerFixture::connectClient(bool chooseAccount)
{
    auto c = std::make_unique<transport::RemoteConnection>();
    c->setTls(m_clientTls);
    c->connect("127.0.0.1", m_server->port());
    if (chooseAccount) {
        // Arguments: the engine's database kind (0 on SQLite, 1 on PostgreSQL), account set "001",
        // and three empty texts. EXPECT rather than ASSERT means the connection is still returned
        // when ConnectAct refuses.
        const Value v = c->invoke("ConnectAct", {Value(databaseKind()), Value(""), Value("001"),
                                                 Value(""), Value("")});
        EXPECT_EQ(v.toInt(), 0);
    }
    return c;
}

void ServerFixture::exec(const std::string &text)
{
    m_client->execute("pTmp", text);
}

transport::ResultSet ServerFixture::query(const std::string &text)
{
    return m_client->fetchAll("pTmp", &text);
}

} // namespace ko::test
