/*
 * Tests the SQL text routines shared by client and server against a running server.
 * BuildTableScript turns a table into one delete plus one insert per row. The script must come out
 * the same whether read through the client's RemoteQuery or through ServerQuery over the account
 * database. Replaying it must restore every value except blobs. NextBillNo draws bill numbers from
 * the MaxBillNo counter, keyed by its third argument plus the year and month. The last case draws
 * from four connections at once and checks that no number is shared or skipped.
 */
#include "db/Database.h"
#include "db/SqliteEngine.h"
#include "server/ServerQuery.h"
#include "shared/schema/SchemaCatalog.h"
#include "shared/sql/BillNumber.h"
#include "shared/sql/TableScript.h"
#include "tests/support/ServerFixture.h"
#include "transport/RemoteQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

using namespace ko;
using ko::test::ServerFixture;

namespace {

class SqlTextRoutinesTest : public ServerFixture
{
protected:
    // Ordered by ID, so two reads can be compared row by row.
    transport::ResultSet rowsOf(const std::string &table)
    {
        return query("select * from " + table + " order by ID");
    }

    std::int64_t storedCounter(const std::string &key)
    {
        // Yields -1 when the row is missing, so the test goes on after the EXPECT reports it.
        const auto rs = query("select MaxNo from MaxBillNo where TableName='" + key + "'");
        EXPECT_EQ(rs.rows.size(), 1u) << key;
        return rs.rows.empty() ? -1 : rs.rows[0][0].toInt();
    }

    /// The account database opened beside the server, as the server's own modules open it.
    std::unique_ptr<db::Database> accountDatabase()
    {
        // Opens the SQLite file that the fixture's server keeps for account 001, with the same
        // schema catalog, so the server-side reader can run in this process.
        db::SqliteOptions options;
        options.path = m_dir.path() + "/data/001/KoData.mdb";
        return std::make_unique<db::Database>(std::make_unique<db::SqliteEngine>(options),
                                              jet::Dialect::Sqlite,
                                              schema::SchemaCatalog::instance());
    }
};

// ASSERT on the row count stops before indexing past the shorter result; cells are compared with
// Value's ==.
void expectSameRows(const transport::ResultSet &expected, const transport::ResultSet &actual)
{
    ASSERT_EQ(actual.rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < expected.rows.size(); ++r)
        for (std::size_t c = 0; c < expected.columns.size(); ++c)
            EXPECT_TRUE(actual.rows[r][c] == expected.rows[r][c])
                    << "row " << r << " " << expected.columns[c].name() << ": "
                    << actual.rows[r][c].toText() << " instead of " << expected.rows[r][c].toText();
}

TEST_F(SqlTextRoutinesTest, AScriptRestoresTheRowsExactlyExceptBlobs)
{
    // Awkward values: a doubled quote with Chinese text, a date and a date-time, a double that
    // only round-trips at full precision, a large exponent, yes/no values, and text with commas,
    // quotes, brackets and a semicolon.
    exec("insert into YG(ID,BH,XM,CSRQ,BYRQ,JBGZ,F1,F2,LZ,YWYBZ,GRJL) values(1,'Y1','O''Brien "
         "张','1990-05-01','2024-05-01 08:30:15',1234.5,0.30000000000000004,-2.5e20,True,False,"
         "'a, \"b\" (c); d')");
    exec("insert into YG(ID,BH,F1) values(2,'Y2',1e-7)");
    // A blob set through a parameter, which the script does not carry.
    m_client->execute("pTmp", "update YG set YGIMAGE=? where ID=1", {Value(Bytes{"\x89PNG\r\n"})});
    // Text holding CR LF built with chr(13) & chr(10), doubled quotes, and a Null memo.
    exec("insert into Rs_TX(ID,F_reason,F_beginPrice,F_memo1,RQ) values(1,'第一行' & chr(13) & "
         "chr(10) & '第二行 ''引号''',99.99,Null,'2024-02-29 23:59:59')");
    const std::vector<std::string> tables = {"YG", "Rs_TX"};
    std::vector<transport::ResultSet> before;
    std::vector<std::string> lines;
    transport::RemoteQuery remote(*m_client);
    for (const auto &t : tables) {
        before.push_back(rowsOf(t));
        sql::BuildTableScript(remote, t, lines);
    }
    // Two deletes for two tables plus inserts for two YG rows and one Rs_TX row give five lines.
    ASSERT_EQ(lines.size(), 5u) << "one delete per table and one insert per row";

    auto database = accountDatabase();
    server::ServerQuery local(*database);
    std::vector<std::string> serverLines;
    for (const auto &t : tables)
        sql::BuildTableScript(local, t, serverLines);
    // The server-side reader over the same data must give the same lines.
    EXPECT_EQ(serverLines, lines) << "the server's script is the client's";

    for (const auto &t : tables)
        exec("delete from " + t);
    for (const auto &line : lines) {
        SCOPED_TRACE(line);
        // No line may hold a raw CR or LF, even though Rs_TX stores a line break.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        m_client->execute("pTmp", line);
    }
    // YGIMAGE is blanked in the expected rows, since the replayed rows hold an empty value there.
    for (auto &column : before[0].columns)
        if (column.name() == "YGIMAGE")
            for (auto &row : before[0].rows)
                row[std::size_t(&column - before[0].columns.data())] = Value();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i]);
        expectSameRows(before[i], rowsOf(tables[i]));
    }
}

TEST_F(SqlTextRoutinesTest, BillNumbersFollowTheStoredCounter)
{
    struct Case
    {
        const char *what;
        const char *prefix;
        const char *date;
        std::optional<std::string> stored; // the counter before, as SQL; none: no row
        const char *bill;
        const char *key;
        // The counter left behind: one past the serial just handed out.
        std::int64_t storedAfter;
    };
    // A stored 0 or Null is used as 1 and then stored as 2. With prefix "X", a stored 7 gives a
    // five-digit serial, "X20240500007", so the bill stays 12 characters long. A stored 12345
    // keeps only its last four digits, "2345", and leaves 12346.
    const Case cases[] = {
            {"first of a month", "BX", "2024-05-01", std::nullopt, "BX2024050001", "T202405", 2},
            {"0 counts as 1", "BX", "2024-07-09", "0", "BX2024070001", "T202407", 2},
            {"Null counts as 1", "BX", "2024-08-09", "Null", "BX2024080001", "T202408", 2},
            {"prefix X is 5 wide", "X", "2024-05-31", "7", "X20240500007", "T202405", 8},
            {"a long serial keeps its last digits", "BX", "2024-09-01", "12345", "BX2024092345",
             "T202409", 12346},
    };
    transport::RemoteQuery q(*m_client);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no counter rows.
        exec("delete from MaxBillNo");
        if (c.stored)
            exec(std::string("insert into MaxBillNo(TableName,MaxNo) values('") + c.key + "',"
                 + *c.stored + ")");
        // The key is the third argument plus the date's year and month, so "T" with 2024-05-31
        // gives "T202405".
        EXPECT_EQ(sql::NextBillNo(c.prefix, c.date, "T", q), c.bill);
        EXPECT_EQ(storedCounter(c.key), c.storedAfter);
    }
}

TEST_F(SqlTextRoutinesTest, SerialsCountUpAndRestartEachMonth)
{
    transport::RemoteQuery q(*m_client);
    EXPECT_EQ(sql::NextBillNo("BX", "2024-05-01", "T", q), "BX2024050001");
    // The stored value is the next serial to hand out, so after 0001 it is 2.
    EXPECT_EQ(storedCounter("T202405"), 2);
    EXPECT_EQ(sql::NextBillNo("BX", "2024-05-20", "T", q), "BX2024050002");
    EXPECT_EQ(storedCounter("T202405"), 3);
    // A new month starts its own key at 0001.
    EXPECT_EQ(sql::NextBillNo("BX", "2024-06-15", "T", q), "BX2024060001");
    // Key "U" has its own counter, and T202405 stays at 3.
    EXPECT_EQ(sql::NextBillNo("BX", "2024-05-02", "U", q), "BX2024050001") << "counted per table";
    EXPECT_EQ(storedCounter("T202405"), 3);
}

TEST_F(SqlTextRoutinesTest, ConcurrentClientsNeverShareOrSkipANumber)
{
    constexpr int Clients = 4;
    constexpr int Draws = 50;
    // Each thread uses its own connection rather than sharing one.
    std::vector<std::unique_ptr<transport::RemoteConnection>> connections;
    for (int i = 0; i < Clients; ++i)
        connections.push_back(connectClient());
    std::vector<std::vector<std::string>> drawn(Clients);
    std::vector<std::string> errors(Clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i)
        threads.emplace_back([&, i] {
            try {
                transport::RemoteQuery q(*connections[std::size_t(i)]);
                for (int n = 0; n < Draws; ++n)
                    drawn[std::size_t(i)].push_back(sql::NextBillNo("BX", "2024-05-01", "T", q));
            } catch (const std::exception &e) {
                // Exceptions are caught inside the thread and checked after join, because an
                // exception escaping a thread ends the program.
                errors[std::size_t(i)] = e.what();
            }
        });
    for (auto &t : threads)
        t.join();
    std::vector<std::string> all;
    for (int i = 0; i < Clients; ++i) {
        EXPECT_EQ(errors[std::size_t(i)], "") << "client " << i;
        all.insert(all.end(), drawn[std::size_t(i)].begin(), drawn[std::size_t(i)].end());
    }
    // Sorted, the 200 draws must equal 0001 to 0200 exactly, so a duplicate or a gap breaks the
    // equality.
    std::sort(all.begin(), all.end());
    std::vector<std::string> expected;
    for (int n = 1; n <= Clients * Draws; ++n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "BX202405%04d", n);
        expected.push_back(buf);
    }
    EXPECT_EQ(all, expected);
    // 4 × 50 = 200 drawn, so the counter stands at 201.
    EXPECT_EQ(storedCounter("T202405"), Clients * Draws + 1);
}

} // namespace
