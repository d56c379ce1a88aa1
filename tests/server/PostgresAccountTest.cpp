/*
 * Runs the server binary and a running server process against a throwaway PostgreSQL database
 * named in the folder's KoServer.ini. The first fixture checks --init-postgres: it refuses a
 * database that already holds tables, reports bad servers, lays out the account tables and
 * template rows, and handles odd passwords that are saved and read back. The derived fixture
 * creates only the tables, starts a server process, and calls ConnectAct and related methods
 * through a remote connection. Both fixtures rewrite the settings file between steps, because the
 * server reads it again on each connect.
 */
#include "db/Database.h"
#include "db/PostgresDdl.h"
#include "db/PostgresEngine.h"
#include "server/LinkSettings.h"
#include "shared/Error.h"
#include "shared/IniFile.h"
#include "shared/schema/SchemaCatalog.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <gmock/gmock.h>

using namespace ko;
using ::testing::HasSubstr;

namespace {

/// A server folder whose KoServer.ini names a throwaway PostgreSQL database.
class PostgresAccountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Prepares the folder first; the settings written next replace its connection entries.
        test::ServerProcess::initFolder(m_dir.path());
        writeSettings(m_pg.serverText(), m_pg.name());
    }

    void writeSettings(const std::string &server, const std::string &database)
    {
        IniFile ini(m_dir.path() + "KoServer.ini");
        ini.write("Connection", "ServerName", server);
        ini.write("Connection", "DatabaseName", database);
        ini.write("Connection", "UserId", m_pg.param("user"));
        // The stored password is scrambled, as the server reads it; its value does not matter to
        // these tests.
        ini.write("Connection", "Password", server::ScramblePassword("unused", true));
        ASSERT_TRUE(ini.save());
    }

    test::ProgramResult initPostgres()
    {
        return test::runProgram(test::ServerProcess::serverBinary(),
                                {"--init-postgres", m_dir.path()});
    }

    int tableCount() const
    {
        // Counts only tables in the public schema, which is where the init lays out its tables.
        return std::stoi(m_pg.value("select count(*) from information_schema.tables where "
                                    "table_schema = 'public'"));
    }

    test::TempDir m_dir;
    test::PgTestDatabase m_pg;
};

TEST_F(PostgresAccountTest, InitRefusesADatabaseThatHoldsTablesAndSaysWhy)
{
    m_pg.exec("CREATE TABLE \"Mine\" (x integer); INSERT INTO \"Mine\" VALUES (1)");
    const auto r = initPostgres();
    EXPECT_EQ(r.status, 1);
    // The message names the table it found and the database, so the operator knows what blocked
    // the init.
    EXPECT_THAT(r.err, HasSubstr("already holds a table (Mine)"));
    EXPECT_THAT(r.err, HasSubstr(m_pg.name()));
    EXPECT_EQ(tableCount(), 1);
    // The refused init touched nothing: the table and its row are still there.
    EXPECT_EQ(m_pg.value("select x from \"Mine\""), "1");
}

TEST_F(PostgresAccountTest, InitReportsAnUnreachableServerAndAnInstanceName)
{
    struct Case
    {
        std::string server;
        const char *message;
    };
    const Case cases[] = {
            {"127.0.0.1,1", "Could not connect"},
            {"db\\SQLEXPRESS", "names an instance"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        writeSettings(c.server, m_pg.name());
        const auto r = initPostgres();
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
}

TEST_F(PostgresAccountTest, InitLaysOutTheTablesAndTheTemplateRows)
{
    const auto r = initPostgres();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto &schema = schema::SchemaCatalog::instance();
    // Exactly the catalog's account tables are created, no more and no fewer.
    EXPECT_EQ(tableCount(), int(schema.tablesOf(schema::DatabaseKind::Account).size()));
    EXPECT_EQ(m_pg.value("select \"uCode\" from \"AppUser\" where \"ID\" = 1"), "SYS");
    EXPECT_NE(m_pg.value("select count(*) from \"Pub_Project\""), "0");
    // Run again on the laid-out database: refused, nothing doubled.
    EXPECT_EQ(initPostgres().status, 1);
    EXPECT_EQ(m_pg.value("select count(*) from \"AppUser\""), "1");
}

TEST_F(PostgresAccountTest, PasswordsWithSemicolonsAndBlanksOpenAfterSavingAsInTheTest)
{
    // The test cluster checks the passwords of this group's members (scripts/pg-cluster.sh).
    test::PgTestDatabase::execAdmin("DO $$ BEGIN CREATE ROLE ko_password_logins NOLOGIN; "
                                    "EXCEPTION WHEN duplicate_object OR unique_violation THEN "
                                    "NULL; END $$");
    const std::string role = m_pg.name() + "_login";
    const std::string password = " a;b c'd=e ";
    test::PgTestDatabase::execAdmin("CREATE ROLE \"" + role
                                    + "\" LOGIN PASSWORD ' a;b c''d=e ' "
                                      "IN ROLE ko_password_logins");
    const std::string iniPath = m_dir.path() + "KoServer.ini";
    auto open = [](const server::LinkSettings &s) {
        db::PostgresEngine engine(server::postgresParams(s));
        engine.open();
    };
    struct Case
    {
        std::string password;
        bool opens;
        const char *why;
    };
    // Only the full password opens the connection; a prefix of it, or no password, fails with the
    // server's own reason.
    const Case cases[] = {{password, true, ""},
                          {" a", false, "password authentication failed"},
                          {"", false, "no password supplied"}};
    for (const Case &c : cases) {
        SCOPED_TRACE("[" + c.password + "]");
        const server::LinkSettings settings{m_pg.serverText(), m_pg.name(), role,
                                            c.password,        false,       true};
        std::string tested;
        try {
            open(settings);
        } catch (const std::exception &e) {
            tested = e.what();
        }
        // Saved before connecting, so ConnectWithSettings has to read the password back from the
        // file with its blanks and semicolons intact.
        ASSERT_TRUE(server::SaveLinkSettings(iniPath, settings));
        std::string failure;
        // A null operator means no one is asked, so a failure comes straight back in failure.
        const std::string text = server::ConnectWithSettings(iniPath, open, &failure, nullptr);
        EXPECT_EQ(tested.empty(), c.opens) << tested;
        EXPECT_EQ(!text.empty(), c.opens) << failure;
        // The first case expects an empty reason, which any failure text contains.
        EXPECT_THAT(failure, HasSubstr(c.why));
    }
    test::PgTestDatabase::execAdmin("DROP ROLE \"" + role + "\"");
}

/// A running server whose module reaches the database server of its settings.
class PostgresConnectActTest : public PostgresAccountTest
{
protected:
    void SetUp() override
    {
        PostgresAccountTest::SetUp();
        // The tables alone: what this needs of an account database.
        db::Database db(std::make_unique<db::PostgresEngine>(m_pg.params()), jet::Dialect::Postgres,
                        schema::SchemaCatalog::instance());
        for (const std::string &sql : db::PostgresDdl::createTables(
                     schema::SchemaCatalog::instance().tablesOf(schema::DatabaseKind::Account)))
            db.execute(sql, {}, db::SqlForm::Native);
        m_server = std::make_unique<test::ServerProcess>(m_dir.path());
    }
    // Stops the server process before the fixture's database and folder are torn down.
    void TearDown() override { m_server.reset(); }

    std::unique_ptr<transport::RemoteConnection> client()
    {
        auto c = std::make_unique<transport::RemoteConnection>();
        c->connect("127.0.0.1", m_server->port());
        return c;
    }

    static int connectAct(transport::RemoteConnection &c, int kind)
    {
        return int(
                c.invoke("ConnectAct", {Value(kind), Value(""), Value("001"), Value(""), Value("")})
                        .toInt());
    }

    std::unique_ptr<test::ServerProcess> m_server;
};

TEST_F(PostgresConnectActTest, AnyKindButFilesReachesTheDatabaseServerOfTheSettings)
{
    auto c = client();
    ASSERT_EQ(connectAct(*c, 1), 0);
    const std::string names = c->invoke("GetTableNames", {}).toText();
    // Table names come back separated by '|'.
    EXPECT_THAT(names, HasSubstr("|KH|"));
    EXPECT_THAT(names, HasSubstr("AppUser"));
    // Changes go through the engine: a statement the server builds itself.
    EXPECT_EQ(connectAct(*c, 1), 0) << "a second call keeps the connection";
    // A single KoServer session on the database shows that the second ConnectAct reused the first
    // connection.
    EXPECT_EQ(m_pg.value("select count(*) from pg_stat_activity where datname = '" + m_pg.name()
                         + "' and application_name = 'KoServer'"),
              "1");
}

TEST_F(PostgresConnectActTest, AnUnreachableServerAnswersMinusOneAndTheLogSaysWhy)
{
    writeSettings("127.0.0.1,1", m_pg.name());
    auto c = client();
    EXPECT_EQ(connectAct(*c, 1), -1);
    // The server logs why the connect failed, while the caller only sees -1.
    EXPECT_TRUE(m_server->waitForOutput("Cannot connect to the account database server"));
    try {
        c->invoke("GetTableNames", {});
        ADD_FAILURE() << "no account database was chosen";
    } catch (const Error &e) {
        // With no account database chosen, later calls fail with an error that points back to
        // ConnectAct.
        EXPECT_THAT(e.what(), HasSubstr("ConnectAct"));
    }
    // Settings put right: the next call connects, nothing cached from the failed one.
    writeSettings(m_pg.serverText(), m_pg.name());
    // The settings are read again on this call, so nothing from the failed attempt lingers.
    EXPECT_EQ(connectAct(*c, 1), 0);
}

TEST_F(PostgresConnectActTest, KosqlPassesTheKind)
{
    const auto r = test::runProgram(
            test::ServerProcess::kosqlBinary(),
            {"--port", std::to_string(m_server->port()), "--kind", "1", "-c", "\\tables"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("AppUser"));
    const auto bad = test::runProgram(test::ServerProcess::kosqlBinary(),
                                      {"--port", std::to_string(m_server->port()), "--kind", "x"});
    // A kind that is not a whole number stops kosql with a nonzero status and a usage message.
    EXPECT_NE(bad.status, 0);
    EXPECT_THAT(bad.err, HasSubstr("--kind expects a whole number"));
}

} // namespace
