/*
 * Runs CompactDatabase on an account database and checks what it keeps and what it leaves behind.
 * Each test starts with 300 rows of long text written and all but three deleted, so the database
 * holds deleted data for compaction to reclaim. On each engine compaction must keep the three rows
 * and leave neither db1.mdb nor KoData.$$$ behind. On SQLite it is refused while another session
 * holds the database, and a crash between its renames is repaired at the next start. On Postgres
 * it vacuums and analyses the tables while other sessions keep reading.
 */
#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <thread>

using namespace ko;
using ko::test::Engine;
using ko::test::ServerFixture;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class CompactionTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // Each row carries 200 characters of text, so that the rows deleted next leave a sizeable
        // amount of dead data.
        for (int i = 1; i <= 300; ++i)
            exec("insert into KH(ID,BH,MC,BZ) values(" + std::to_string(i) + ",'K"
                 + std::to_string(i) + "','客户','" + std::string(200, 'x') + "')");
        // Three rows remain: IDs 1, 2 and 3.
        exec("delete from KH where ID > 3");
    }

    std::string accountFile(const char *name) const { return m_dir.path() + "data/001/" + name; }
    std::int64_t customers() { return query("select count(*) from KH").rows[0][0].toInt(); }
    Value compact(transport::RemoteConnection &c)
    {
        // Both arguments are empty text, and a finished compaction answers 1.
        return c.invoke("CompactDatabase", {Value(""), Value("")});
    }
};

/// What compaction means on each engine.
class EngineCompactionTest : public CompactionTest, public ::testing::WithParamInterface<Engine>
{
protected:
    void SetUp() override
    {
        // The engine has to be set before the base SetUp runs, because that is where the fixture
        // starts its server and inserts the rows.
        m_engine = GetParam();
        CompactionTest::SetUp();
    }
};

/// An account database on the database server.
class ServerCompactionTest : public CompactionTest
{
protected:
    void SetUp() override
    {
        m_engine = Engine::Postgres;
        CompactionTest::SetUp();
    }
};

TEST_P(EngineCompactionTest, KeepsEveryCommittedRowAndServesAfterwards)
{
    EXPECT_EQ(compact(*m_client).toInt(), 1);
    EXPECT_EQ(customers(), 3) << "the connection reopens on the next request";
    // Neither the copy made during compaction nor the moved-aside file may remain afterwards.
    EXPECT_FALSE(fs::exists(accountFile("db1.mdb")));
    EXPECT_FALSE(fs::exists(accountFile("KoData.$$$")));
}

TEST_F(CompactionTest, RefusesWhileAnotherSessionUsesTheDatabase)
{
    auto other = connectClient();
    try {
        compact(*m_client);
        ADD_FAILURE() << "compaction needs the database alone";
    } catch (const Error &e) {
        // The refusal has to say why, and the other session's reads are unaffected.
        EXPECT_THAT(e.what(), HasSubstr("another session"));
    }
    EXPECT_EQ(other->fetchAll("pKh").rows.size(), 3u) << "nothing is lost";
    other.reset();
    // The other module goes when the server notices the closed connection.
    Value answer;
    // Up to 200 tries, 10 ms apart, which is about two seconds, until the server has dropped the
    // closed session's module and compaction answers.
    for (int i = 0; i < 200 && answer.isNull(); ++i) {
        try {
            answer = compact(*m_client);
        } catch (const Error &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(answer.toInt(), 1);
    EXPECT_EQ(customers(), 3);
}

TEST_P(EngineCompactionTest, BeforeAnAccountSetIsChosenItFails)
{
    auto fresh = connectClient(false);
    EXPECT_THROW(compact(*fresh), Error);
    EXPECT_EQ(fresh->invoke("GetAccounts").toInt(), 0);
}

TEST_F(CompactionTest, ACompactionCutShortBetweenTheRenamesIsFinishedAtTheNextStart)
{
    // The client goes first, then the server, so that the files can be moved while no one has them
    // open.
    m_client.reset();
    m_server.reset();
    // What a crash after moving the live file aside leaves behind.
    fs::copy_file(accountFile("KoData.mdb"), accountFile("db1.mdb"));
    fs::rename(accountFile("KoData.mdb"), accountFile("KoData.$$$"));
    m_server = std::make_unique<test::ServerProcess>(m_dir.path());
    // The restart has to report the repair before any client connects.
    EXPECT_TRUE(m_server->waitForOutput("restored"));
    m_client = connectClient();
    EXPECT_EQ(customers(), 3);
    EXPECT_FALSE(fs::exists(accountFile("KoData.$$$")));
}

TEST_F(ServerCompactionTest, VacuumsEveryTableWhileOtherSessionsGoOn)
{
    // The answer is text: true once the table has been both vacuumed and analysed, false before
    // that.
    const auto vacuumed = [this](const char *table) {
        return m_pg->value(std::string("select (last_vacuum is not null and last_analyze is not "
                                       "null)::text from pg_stat_user_tables where relname = '")
                           + table + "'");
    };
    EXPECT_EQ(vacuumed("KH"), "false");
    // This session and another one in the middle of reading: the server vacuums beside them.
    auto other = connectClient();
    const std::string all = "select ID from KH order by ID";
    // Fetching one row of three leaves an open cursor, so the session is in the middle of reading.
    const wire::Packet first = other->fetch("pTmp", 1, &all);
    ASSERT_TRUE(first.more());

    const wire::Packet own = m_client->fetch("pTmp", 1, &all);
    ASSERT_TRUE(own.more());
    EXPECT_EQ(compact(*m_client).toInt(), 1);
    // The session's own cursor still yields its two remaining rows after the vacuum.
    EXPECT_EQ(m_client->fetchMore(own.cursor(), 10).row_count(), 2);
    for (const char *table : {"KH", "DQ", "YG"})
        EXPECT_EQ(vacuumed(table), "true") << table;
    EXPECT_EQ(other->fetchMore(first.cursor(), 10).row_count(), 2);
    EXPECT_EQ(customers(), 3);
    EXPECT_FALSE(fs::exists(accountFile("db1.mdb")));
}

KO_ON_BOTH_ENGINES(EngineCompactionTest);

} // namespace
