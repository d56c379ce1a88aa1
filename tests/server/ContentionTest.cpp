#include "jet/SqliteJetFunctions.h"
#include "shared/Error.h"
#include "tests/support/DeltaBuilder.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <functional>

using namespace ko;
using ko::test::ServerFixture;
using ::testing::HasSubstr;

namespace {

/// Another program's connection to the account database, which can hold its write lock.
class OutsideWriter
{
public:
    explicit OutsideWriter(const std::string &path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        sqlite3_busy_timeout(m_db, 5000);
        // New files compare text with the server's collation: a program that writes indexed
        // text columns registers it as the server does.
        jet::prepareJetConnection(m_db);
    }
    ~OutsideWriter() { sqlite3_close(m_db); }

    void run(const std::string &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }
    std::string text(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
        std::string out = "<no row>";
        if (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto *p = sqlite3_column_text(st, 0);
            out = p ? reinterpret_cast<const char *>(p) : "<null>";
        }
        sqlite3_finalize(st);
        return out;
    }
    /// Whether a checkpoint could copy the whole log back and empty it.
    bool walCheckpointed()
    {
        int log = -1, copied = -1;
        const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log,
                                                 &copied);
        return rc == SQLITE_OK && log == copied;
    }

private:
    sqlite3 *m_db = nullptr;
};

/// The server waits a fifth of a second for a lock, so a held lock fails a request quickly.
class ContentionTest : public ServerFixture
{
public:
    void SetUp() override
    {
        m_serverArgs = {"--busy-timeout", "200"};
        ServerFixture::SetUp();
        exec("insert into KH(ID,BH,MC,BZ) values(1,'K1','甲','start')");
        exec("insert into KH(ID,BH,MC,BZ) values(2,'K2','乙','start')");
    }
    std::string accountFile() const { return m_dir.path() + "data/001/KoData.mdb"; }

    void setNoteByApply(transport::RemoteConnection &c, int id, const std::string &note)
    {
        const std::string text = "select * from KH where ID=" + std::to_string(id);
        const auto rs = c.fetchAll("pKh", &text);
        ASSERT_EQ(rs.rows.size(), 1u);
        test::DeltaBuilder delta("pKh", rs.columns);
        delta.modify(rs.rows[0], {{"BZ", Value(note)}});
        const auto result = c.apply(delta.apply());
        if (result.error_count() != 0)
            throw Error("apply refused: " + result.refused(0).error());
    }
};

TEST_F(ContentionTest, AWriteThatFailedOnTheLockLeavesTheSessionAndTheDatabaseClean)
{
    struct Case
    {
        const char *what;
        std::function<void(ContentionTest &, transport::RemoteConnection &, const std::string &)>
                write;
    };
    const Case cases[] = {
            {"plain SQL",
             [](ContentionTest &, transport::RemoteConnection &c, const std::string &note) {
                 c.execute("pTmp", "update KH set BZ='" + note + "' where ID=1");
             }},
            {"apply", [](ContentionTest &t, transport::RemoteConnection &c,
                         const std::string &note) { t.setNoteByApply(c, 1, note); }},
    };
    OutsideWriter outside(accountFile());
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(++round);
        outside.run("BEGIN IMMEDIATE");
        try {
            c.write(*this, *m_client, "locked" + tag);
            ADD_FAILURE() << "a write under another program's lock succeeded";
        } catch (const Error &e) {
            EXPECT_THAT(e.what(), HasSubstr("locked"));
        }
        outside.run("COMMIT");

        // The same session writes again: the answer must match what the file holds.
        c.write(*this, *m_client, "one" + tag);
        EXPECT_EQ(outside.text("select BZ from KH where ID=1"), "one" + tag);
        setNoteByApply(*m_client, 1, "two" + tag);
        EXPECT_EQ(outside.text("select BZ from KH where ID=1"), "two" + tag);

        // Other sessions and other programs can still write, and the log can be emptied.
        auto other = connectClient();
        other->execute("pTmp", "update KH set BZ='other" + tag + "' where ID=2");
        EXPECT_EQ(outside.text("select BZ from KH where ID=2"), "other" + tag);
        outside.run("update KH set MC='外' where ID=2");
        EXPECT_TRUE(outside.walCheckpointed());
    }
}

} // namespace
