/*
 * Runs Jet-style SQL through the server on SQLite and Postgres account databases. One test sends
 * texts nested or chained far too deeply and expects a clean error with the server still running,
 * while a text as deep as allowed is still answered. Others check that text comparisons ignore
 * case for non-ASCII and full-width letters, also after a restart. A further test rewrites an
 * SQLite file's columns to NOCASE while the server is stopped, and checks that the file still
 * opens and answers.
 */
#include "jet/SqliteJetFunctions.h"
#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

using namespace ko;
using ko::test::Engine;
using ko::test::ServerFixture;
using ::testing::HasSubstr;

namespace {

class JetQueryTest : public ServerFixture
{
protected:
    // The client is dropped before the server stops, and the new server reuses the same home
    // folder.
    void restartServer()
    {
        m_client.reset();
        EXPECT_EQ(m_server->stop(), 0);
        m_server = std::make_unique<test::ServerProcess>(m_dir.path());
        m_client = connectClient();
    }

    std::vector<std::string> column(const std::string &text)
    {
        std::vector<std::string> out;
        for (const auto &row : query(text).rows)
            out.push_back(row.at(0).toText());
        return out;
    }

    // The file is opened directly, with no server in between.
    std::string accountFile() const { return m_dir.path() + "/data/001/KoData.mdb"; }

    /// Runs SQL on the account database beside the server, as an outside program would.
    void onFile(const std::string &sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(accountFile().c_str(), &db), SQLITE_OK);
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // SQLite's own message and the statement are shown if the statement fails.
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

/// What must hold on every engine.
class EngineJetQueryTest : public JetQueryTest, public ::testing::WithParamInterface<Engine>
{
protected:
    void SetUp() override
    {
        // The engine has to be set before the base SetUp starts the server.
        m_engine = GetParam();
        JetQueryTest::SetUp();
    }
};

std::string chain(const std::string &first, const std::string &each, int n)
{
    // For example, chain("select 1", "+1", 2) gives select 1+1+1.
    std::string out = first;
    for (int i = 0; i < n; ++i)
        out += each;
    return out;
}

TEST_P(EngineJetQueryTest, AQueryNestedTooDeeplyIsAnErrorAndTheServerKeepsServing)
{
    auto other = connectClient();
    // They are 12000 additions, 20000 or terms, 20000 nested parentheses and 3000 joins, each far
    // beyond what may be nested.
    const std::string texts[] = {
            chain("select 1", "+1", 12000),
            chain("select ID from KH where ID=1", " or ID=1", 20000),
            chain("select ", "(", 20000) + "1" + std::string(20000, ')'),
            chain("select * from KH", " inner join DQ on 1=1", 3000),
    };
    for (const auto &text : texts) {
        try {
            query(text);
            ADD_FAILURE() << "answered: " << text.substr(0, 60);
        } catch (const Error &e) {
            EXPECT_THAT(e.what(),
                        ::testing::AnyOf(HasSubstr("too complex"), HasSubstr("nested too deeply")))
                    << text.substr(0, 60);
        }
        // ASSERT stops the test here so that the remaining texts are not sent to a server that has
        // died.
        ASSERT_TRUE(m_server->isRunning());
    }
    EXPECT_EQ(query("select 1+1").rows.at(0).at(0).toInt(), 2);
    // as deep as a text may go, through parentheses, functions and an operator chain
    const std::string deepest
            = chain("select ", "abs(", 25) + chain("(1", "+1", 350) + std::string(25, ')') + ")";
    // Twenty-five abs( calls wrap (1 followed by 350 +1 terms, closed by 26 parentheses, and the
    // sum is 1 + 350 = 351.
    EXPECT_EQ(query(deepest).rows.at(0).at(0).toInt(), 351);
    // The other session opened at the start is still served.
    EXPECT_EQ(other->invoke("GetAccounts").toInt(), 0);
}

TEST_P(EngineJetQueryTest, ANewAccountDatabaseComparesEveryLettersCaseAlsoAfterARestart)
{
    exec("insert into KH(ID,BH,MC) values(9001,'U1','Ünïcode')");
    exec("insert into KH(ID,BH,MC) values(9002,'U2','ａｂｃ')");
    // Both accented and full-width letters have to match in another case, through =, like and in.
    const auto check = [this] {
        EXPECT_EQ(column("select BH from KH where MC = 'ÜNÏCODE'"), std::vector<std::string>{"U1"});
        EXPECT_EQ(column("select BH from KH where MC like 'ünï%'"), std::vector<std::string>{"U1"});
        EXPECT_EQ(column("select BH from KH where MC = 'ＡＢＣ'"), std::vector<std::string>{"U2"});
        EXPECT_EQ(column("select count(*) from KH where MC in ('ünïcode', 'ＡＢＣ')"),
                  std::vector<std::string>{"2"});
    };
    check();
    // Checking again after a restart shows that the new server process also compares these letters
    // without regard to case.
    restartServer();
    check();
}

// A file made before text columns had their own collation (NOCASE, ASCII letters only) opens
// and answers as it did, and LIKE ignores every letter's case there too.
TEST_F(JetQueryTest, AnAccountDatabaseWithNoCaseColumnsKeepsWorking)
{
    m_client.reset();
    ASSERT_EQ(m_server->stop(), 0);
    // The server is stopped, and every column's collation named by textCollation is swapped in the
    // schema text for NOCASE.
    onFile(std::string("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, "
                       "'COLLATE ")
           + jet::textCollation + "', 'COLLATE NOCASE'); PRAGMA writable_schema=OFF;");
    // REINDEX rebuilds the indexes under the new collation, and the integrity check runs on the
    // rewritten file.
    onFile("REINDEX; PRAGMA integrity_check;");
    m_server = std::make_unique<test::ServerProcess>(m_dir.path());
    m_client = connectClient();
    exec("insert into KH(ID,BH,MC) values(9001,'U1','Ünïcode Ltd')");
    // NOCASE covers ASCII letters only, so this query matches because just LTD differs in case and
    // Ünïcode is spelled as stored.
    EXPECT_EQ(column("select BH from KH where MC = 'Ünïcode LTD'"), std::vector<std::string>{"U1"});
    EXPECT_EQ(column("select BH from KH where MC like 'ünï%'"), std::vector<std::string>{"U1"});
    EXPECT_EQ(column("select BH from KH where BH = 'u1'"), std::vector<std::string>{"U1"});
}

KO_ON_BOTH_ENGINES(EngineJetQueryTest);

} // namespace
