#include "jet/SqliteJetFunctions.h"
#include "shared/Error.h"
#include "tests/support/DeltaBuilder.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>

using namespace ko;
using ko::test::EngineServerFixture;
using ::testing::HasSubstr;

namespace {

/// Another program's connection to the account database, which can hold its write lock.
class OutsideProgram
{
public:
    virtual ~OutsideProgram() = default;
    /// Starts a transaction that keeps every other writer of KH waiting.
    virtual void lockCustomers() = 0;
    virtual void run(const std::string &sql) = 0;
    /// The first column of the first row, "<no row>" or "<null>".
    virtual std::string text(const std::string &sql) = 0;
};

class SqliteOutside : public OutsideProgram
{
public:
    explicit SqliteOutside(const std::string &path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        sqlite3_busy_timeout(m_db, 5000);
        // New files compare text with the server's collation: a program that writes indexed
        // text columns registers it as the server does.
        jet::prepareJetConnection(m_db);
    }
    ~SqliteOutside() override { sqlite3_close(m_db); }

    void lockCustomers() override { run("BEGIN IMMEDIATE"); }
    void run(const std::string &sql) override
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }
    std::string text(const std::string &sql) override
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

class PostgresOutside : public OutsideProgram
{
public:
    explicit PostgresOutside(const test::PgTestDatabase &pg)
        : m_conn(pg.connect())
    {}
    ~PostgresOutside() override { PQfinish(m_conn); }

    void lockCustomers() override { run("BEGIN; LOCK TABLE \"KH\" IN EXCLUSIVE MODE"); }
    void run(const std::string &sql) override { PQclear(result(sql)); }
    std::string text(const std::string &sql) override
    {
        PGresult *r = result(sql);
        std::string out = "<no row>";
        if (PQntuples(r) > 0)
            out = PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
        PQclear(r);
        return out;
    }

private:
    PGresult *result(const std::string &sql)
    {
        PGresult *r = PQexec(m_conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(sql + ": " + message);
        }
        return r;
    }

    PGconn *m_conn = nullptr;
};

/// The server waits a fifth of a second for a lock, so a held lock fails a request quickly.
class ContentionTest : public EngineServerFixture
{
public:
    void SetUp() override
    {
        m_serverArgs = {"--busy-timeout", "200"};
        EngineServerFixture::SetUp();
        exec("insert into KH(ID,BH,MC,BZ) values(1,'K1','甲','start')");
        exec("insert into KH(ID,BH,MC,BZ) values(2,'K2','乙','start')");
    }
    std::string accountFile() const { return m_dir.path() + "data/001/KoData.mdb"; }
    /// What a write that gave up waiting for a lock says on this fixture's engine.
    const char *lockedText() const { return m_pg ? "lock timeout" : "locked"; }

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

TEST_P(ContentionTest, AWriteThatFailedOnTheLockLeavesTheSessionAndTheDatabaseClean)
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
    std::unique_ptr<OutsideProgram> outside;
    if (m_pg)
        outside = std::make_unique<PostgresOutside>(*m_pg);
    else
        outside = std::make_unique<SqliteOutside>(accountFile());
    const std::string noteOf1 = "select \"BZ\" from \"KH\" where \"ID\"=1";
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(++round);
        outside->lockCustomers();
        try {
            c.write(*this, *m_client, "locked" + tag);
            ADD_FAILURE() << "a write under another program's lock succeeded";
        } catch (const Error &e) {
            EXPECT_THAT(e.what(), HasSubstr(lockedText()));
        }
        outside->run("COMMIT");

        // The same session writes again: the answer must match what the file holds.
        c.write(*this, *m_client, "one" + tag);
        EXPECT_EQ(outside->text(noteOf1), "one" + tag);
        setNoteByApply(*m_client, 1, "two" + tag);
        EXPECT_EQ(outside->text(noteOf1), "two" + tag);

        // Other sessions and other programs can still write, and the log can be emptied.
        auto other = connectClient();
        other->execute("pTmp", "update KH set BZ='other" + tag + "' where ID=2");
        EXPECT_EQ(outside->text("select \"BZ\" from \"KH\" where \"ID\"=2"), "other" + tag);
        outside->run("update \"KH\" set \"MC\"='外' where \"ID\"=2");
        if (auto *file = dynamic_cast<SqliteOutside *>(outside.get())) {
            EXPECT_TRUE(file->walCheckpointed());
        }
    }
}

KO_ON_BOTH_ENGINES(ContentionTest);

} // namespace
