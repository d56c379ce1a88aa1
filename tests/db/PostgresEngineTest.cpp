/*
 * Exercises PostgresEngine through a Database against a live PostgreSQL test database with one
 * table, T, made by SetUp with a citext Name and one column for each value type the engine maps.
 * Queries return cursors read in packets by fetch, which appends rows and reports whether more
 * follow. The tests check that these server cursors survive transactions and idle(), close on
 * reset and fail clearly once their connection is lost. Others cover parameter binding, column
 * metadata, savepoints, when a request may reconnect, the table list and error messages.
 */
#include "db/PostgresEngine.h"
#include "db/Database.h"
#include "shared/Error.h"
#include "tests/support/PgTestDatabase.h"

#include <gmock/gmock.h>

#include <thread>

using namespace ko;
using ::testing::HasSubstr;

namespace {

class PostgresEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table is made through m_pg, outside the engine and before open(), so the engine
        // finds it there; citext must be installed first because Name uses it.
        m_pg.exec("CREATE EXTENSION citext;"
                  "CREATE TABLE \"T\" (\"ID\" integer PRIMARY KEY, \"Name\" citext, "
                  "\"Flag\" boolean NOT NULL DEFAULT false, \"Amount\" double precision, "
                  "\"Price\" numeric(19,4), \"Day\" timestamp(0), \"Pict\" bytea, "
                  "\"Small\" smallint)");
        m_db = open();
    }

    std::unique_ptr<db::Database> open()
    {
        // A new Database and engine on the test database's login; open() connects at once, so a
        // bad login would throw here.
        auto db = std::make_unique<db::Database>(
                std::make_unique<db::PostgresEngine>(m_pg.params()), jet::Dialect::Postgres,
                schema::SchemaCatalog::instance());
        db->open();
        return db;
    }

    void addRows(int count)
    {
        // Rows get IDs 1 to count and Name 'row i', with Flag left at its default.
        m_pg.exec("INSERT INTO \"T\" (\"ID\", \"Name\") SELECT i, 'row ' || i FROM "
                  "generate_series(1, "
                  + std::to_string(count) + ") AS i");
    }

    std::int64_t exec(const std::string &sql, const std::vector<Value> &params = {})
    {
        return m_db->execute(sql, params, db::SqlForm::Native);
    }

    std::vector<db::Row> rows(const std::string &sql, const std::vector<Value> &params = {})
    {
        auto cursor = m_db->query(sql, params, db::SqlForm::Native);
        std::vector<db::Row> out;
        // Reads with a packet size of 0 into a fresh vector; the cursor goes out of scope on
        // return, which closes it on the server, as ClosingACursorFreesItOnTheServer checks.
        cursor->fetch(0, out);
        return out;
    }

    /// The cursors open on the server, the one of this count and the protocol's unnamed
    /// portal left out.
    std::int64_t heldCursors()
    {
        return rows("select count(*) from pg_cursors where name <> '' and statement not like "
                    "'%pg_cursors%'")[0][0]
                .toInt();
    }

    // Declared first, m_pg outlives m_db, since members are destroyed in reverse order.
    test::PgTestDatabase m_pg;
    std::unique_ptr<db::Database> m_db;
};

TEST_F(PostgresEngineTest, PacketsComeFromOneCursorThatOutlivesTheTransactionsBetweenThem)
{
    // 4500 rows read in packets of 2000 come as 2000, 2000 and 500.
    addRows(4500);
    auto cursor = m_db->query("select \"ID\" from \"T\" order by \"ID\"", {}, db::SqlForm::Native);
    std::vector<db::Row> first, second, third;
    EXPECT_TRUE(cursor->fetch(2000, first));
    ASSERT_EQ(first.size(), 2000u);
    EXPECT_EQ(first.back()[0].toInt(), 2000);

    // An apply commits on the same connection, another rolls back: the cursor reads on, and
    // keeps the result it started with.
    {
        // This commit changes row 3000 and adds 9999 on the cursor's own connection, yet the later
        // packets still end at 4500 with no row 9999.
        db::TransactionGuard t(*m_db);
        exec("update \"T\" set \"Name\" = 'changed' where \"ID\" = 3000");
        exec("insert into \"T\" (\"ID\") values (9999)");
        t.commit();
    }
    {
        // Leaving scope without commit rolls this guard back, as the final count of 4501 rows
        // (4500 plus 9999) shows.
        db::TransactionGuard t(*m_db);
        exec("delete from \"T\" where \"ID\" > 2000");
    }
    EXPECT_TRUE(cursor->fetch(2000, second));
    ASSERT_EQ(second.size(), 2000u);
    EXPECT_EQ(second.front()[0].toInt(), 2001);
    EXPECT_FALSE(cursor->fetch(2000, third)) << "the last packet says so";
    ASSERT_EQ(third.size(), 500u);
    EXPECT_EQ(third.back()[0].toInt(), 4500);
    EXPECT_TRUE(cursor->atEnd());
    EXPECT_EQ(rows("select count(*) from \"T\"")[0][0].toInt(), 4501);
}

TEST_F(PostgresEngineTest, AHeldCursorsTransactionEndsOnceTheClientHasItsAnswer)
{
    addRows(3000);
    // The backend pid is read through the engine so that m_pg can watch that very session in
    // pg_stat_activity.
    const std::string pid = rows("select pg_backend_pid()")[0][0].toText();
    const auto state
            = [&] { return m_pg.value("select state from pg_stat_activity where pid = " + pid); };
    auto cursor = m_db->query("select \"ID\" from \"T\" order by \"ID\"", {}, db::SqlForm::Native);
    std::vector<db::Row> got;
    cursor->fetch(2000, got);
    // The first packet came from the open transaction, before the rest was stored.
    EXPECT_EQ(state(), "idle in transaction");
    // idle() is the call that ends the transaction the cursor was opened in; the state check below
    // proves it.
    m_db->engine().idle();
    EXPECT_EQ(state(), "idle") << "no transaction is left open while the user reads";
    // Rows deleted meanwhile do not go missing from the cursor.
    m_pg.exec("delete from \"T\" where \"ID\" > 2000");
    got.clear();
    // The delete ran on another connection after idle(), yet this packet still holds rows 2001 to
    // 3000, 1000 in all, and false marks it as the last.
    EXPECT_FALSE(cursor->fetch(2000, got));
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(got.back()[0].toInt(), 3000);
}

TEST_F(PostgresEngineTest, APacketOfExactlyTheRemainingRowsSaysNoMoreFollow)
{
    addRows(4);
    auto cursor = m_db->query("select \"ID\" from \"T\"", {}, db::SqlForm::Native);
    std::vector<db::Row> got;
    // fetch appends and got is never cleared, so two packets of 2 leave 4 rows; a packet taking
    // exactly the remaining rows already returns false, with no empty fetch needed to learn the
    // end.
    EXPECT_TRUE(cursor->fetch(2, got));
    EXPECT_FALSE(cursor->fetch(2, got));
    EXPECT_EQ(got.size(), 4u);
    auto empty = m_db->query("select \"ID\" from \"T\" where false", {}, db::SqlForm::Native);
    got.clear();
    // A result with no rows returns false on its first fetch and adds nothing.
    EXPECT_FALSE(empty->fetch(2000, got));
    EXPECT_TRUE(got.empty());
}

TEST_F(PostgresEngineTest, ClosingACursorFreesItOnTheServer)
{
    addRows(10);
    auto a = m_db->query("select * from \"T\"", {}, db::SqlForm::Native);
    auto b = m_db->query("select * from \"T\"", {}, db::SqlForm::Native);
    // Each open query holds one named server cursor: two queries count 2, and each reset drops
    // one.
    EXPECT_EQ(heldCursors(), 2);
    a.reset();
    EXPECT_EQ(heldCursors(), 1);
    b.reset();
    EXPECT_EQ(heldCursors(), 0);
}

TEST_F(PostgresEngineTest, ColumnsCarryTheirTypesOriginsAndValues)
{
    // Eight values in table order; Price is given as the text '12.3400', and the blob includes a
    // zero byte so it cannot pass as a string.
    exec("insert into \"T\" values (?, ?, ?, ?, ?, ?, ?, ?)",
         {Value(1), Value("Ab"), Value(true), Value(2.5), Value("12.3400"),
          Value(DateTime{"2024-02-29 13:45:00"}), Value(Bytes{std::string("\0\x01\xff", 3)}),
          Value(-7)});
    // T.* gives the eight table columns, followed by twice and nothing, ten in all.
    auto cursor = m_db->query("select \"T\".*, \"Amount\" * 2 as twice, null as nothing from \"T\"",
                              {}, db::SqlForm::Native);
    std::vector<db::Row> got;
    cursor->fetch(0, got);
    ASSERT_EQ(got.size(), 1u);
    struct Expect
    {
        const char *name;
        FieldType type;
        Value value;
    };
    // Price went in as text and comes back as the number 12.34; the bare null comes back typed
    // Text with a null Value.
    const Expect cases[] = {
            {"ID", FieldType::Integer, Value(1)},
            {"Name", FieldType::Text, Value("Ab")},
            {"Flag", FieldType::Boolean, Value(true)},
            {"Amount", FieldType::Float, Value(2.5)},
            {"Price", FieldType::Decimal, Value(12.34)},
            {"Day", FieldType::DateTime, Value(DateTime{"2024-02-29 13:45:00"})},
            {"Pict", FieldType::Blob, Value(Bytes{std::string("\0\x01\xff", 3)})},
            {"Small", FieldType::SmallInt, Value(-7)},
            {"twice", FieldType::Float, Value(5.0)},
            {"nothing", FieldType::Text, Value()},
    };
    const auto &columns = cursor->columns();
    ASSERT_EQ(columns.size(), std::size(cases));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(columns[i].name, cases[i].name);
        EXPECT_EQ(columns[i].type, cases[i].type);
        EXPECT_EQ(got[0][i], cases[i].value);
    }
    // columns[1] is Name, traced to its table and column.
    EXPECT_EQ(columns[1].originTable, "T");
    EXPECT_EQ(columns[1].originColumn, "Name");
    EXPECT_EQ(columns[1].declaredType, "citext") << "an extension type is known by its name";
    EXPECT_TRUE(columns[8].originTable.empty()) << "an expression comes from no table";
}

TEST_F(PostgresEngineTest, ParametersAreBoundAndCounted)
{
    addRows(5);
    // Only ID 4 passes: Name <> 'ROW 5' drops 'row 5' because citext ignores case, and the ?
    // inside the '?' literals are not parameters, so two values suffice.
    EXPECT_EQ(rows("select \"ID\" from \"T\" where \"ID\" >= ? and \"Name\" <> ? and '?' = '?'",
                   {Value(4), Value("ROW 5")})
                      .size(),
              1u)
            << "citext compares without regard to case";
    EXPECT_EQ(m_db->engine().parameterNames("select ? + ?").size(), 2u);
    // A default Value binds SQL null; IDs 1 and 2 are updated, and execute returns that count.
    EXPECT_EQ(exec("update \"T\" set \"Name\" = ? where \"ID\" <= ?", {Value(), Value(2)}), 2);
    EXPECT_EQ(rows("select count(*) from \"T\" where \"Name\" is null")[0][0].toInt(), 2);
    try {
        // One placeholder with no values is refused with a message naming 1 expected and 0 given.
        rows("select \"ID\" from \"T\" where \"ID\" = ?", {});
        ADD_FAILURE() << "a missing parameter";
    } catch (const SqlError &e) {
        EXPECT_THAT(e.what(), HasSubstr("expects 1 parameters, 0 given"));
    }
}

TEST_F(PostgresEngineTest, ARowThatFailsIsUndoneAloneAndTheTransactionGoesOn)
{
    addRows(2);
    db::TransactionGuard t(*m_db);
    auto &engine = m_db->engine();
    // Each row runs inside its own savepoint: released when it succeeds, rolled back to when it
    // fails.
    engine.savepoint("row0");
    exec("insert into \"T\" (\"ID\") values (10)");
    engine.releaseSavepoint("row0");
    engine.savepoint("row1");
    try {
        exec("insert into \"T\" (\"ID\") values (1)");
        ADD_FAILURE() << "a duplicate key";
    } catch (const SqlError &e) {
        EXPECT_THAT(e.what(), HasSubstr("duplicate key"));
    }
    // Rolling back to row1 clears PostgreSQL's failed-transaction state; without it every later
    // statement in this transaction would be refused.
    engine.rollbackToSavepoint("row1");
    engine.savepoint("row2");
    exec("insert into \"T\" (\"ID\") values (11)");
    engine.releaseSavepoint("row2");
    t.commit();
    // The 2 original rows plus 10 and 11 give 4; the failed duplicate of 1 left nothing.
    EXPECT_EQ(rows("select count(*) from \"T\"")[0][0].toInt(), 4);
}

TEST_F(PostgresEngineTest, ALostConnectionDropsItsCursorsClearlyAndTheNextRequestReconnects)
{
    addRows(50);
    auto cursor = m_db->query("select \"ID\" from \"T\"", {}, db::SqlForm::Native);
    std::vector<db::Row> got;
    cursor->fetch(10, got);
    const std::string pid = rows("select pg_backend_pid()")[0][0].toText();
    // m_pg, a separate connection, terminates the engine's backend while the cursor still has 40
    // rows to read.
    m_pg.exec("select pg_terminate_backend(" + pid + ")");
    // The next request on the old connection finds it gone; a query tries once again.
    EXPECT_EQ(rows("select count(*) from \"T\"")[0][0].toInt(), 50);
    try {
        cursor->fetch(10, got);
        ADD_FAILURE() << "the cursor's rows went with the old connection";
    } catch (const SqlError &e) {
        EXPECT_THAT(e.what(), HasSubstr("connection to the database was lost"));
    }
    // A different pid shows the engine is on a new backend.
    EXPECT_NE(rows("select pg_backend_pid()")[0][0].toText(), pid);
    cursor.reset(); // nothing to close on the new connection, and no error
    // Resetting the dead cursor leaves no cursor held on the new connection.
    EXPECT_EQ(heldCursors(), 0);

    // A statement is not repeated behind the caller's back: it reports the loss.
    m_pg.exec("select pg_terminate_backend(" + rows("select pg_backend_pid()")[0][0].toText()
              + ")");
    // The loss is reported once; the next execute reconnects and updates its one row.
    EXPECT_THROW(exec("update \"T\" set \"Name\" = 'x' where \"ID\" = 1"), SqlError);
    EXPECT_EQ(exec("update \"T\" set \"Name\" = 'x' where \"ID\" = 1"), 1);
}

TEST_F(PostgresEngineTest, ATransactionWhoseConnectionWasLostIsNeverContinuedOnANewOne)
{
    addRows(3);
    m_db->begin();
    exec("update \"T\" set \"Name\" = 'first' where \"ID\" = 1");
    // Ends every session on the test database except m_pg's own, which the pid test spares; the
    // engine's session goes while its transaction holds the first update.
    m_pg.exec("select pg_terminate_backend(pid) from pg_stat_activity where datname = '"
              + m_pg.name() + "' and pid <> pg_backend_pid()");
    EXPECT_THROW(exec("update \"T\" set \"Name\" = 'second' where \"ID\" = 2"), SqlError);
    // Run on a new connection, this would be kept while the first update is lost.
    try {
        // Until rollback, every statement fails with this message rather than running on a new
        // connection.
        exec("update \"T\" set \"Name\" = 'third' where \"ID\" = 3");
        ADD_FAILURE() << "the transaction is gone";
    } catch (const SqlError &e) {
        EXPECT_THAT(e.what(), HasSubstr("lost in the middle of a transaction"));
    }
    // rollback() clears the lost transaction, after which statements run again.
    m_db->rollback();
    EXPECT_EQ(exec("update \"T\" set \"Name\" = 'after' where \"ID\" = 3"), 1);
    // Row 1 keeps its old name because the 'first' update died with the connection, and 'second'
    // and 'third' never ran.
    EXPECT_EQ(m_pg.value("select string_agg(coalesce(\"Name\", '-'), ',' order by \"ID\") "
                         "from \"T\""),
              "row 1,row 2,after");
}

TEST_F(PostgresEngineTest, TheTableListComesFromTheCatalogue)
{
    // A view and a table with a lowercase name are added beside T.
    m_pg.exec("CREATE VIEW \"V\" AS SELECT 1 AS a; CREATE TABLE \"aLower\" (x integer)");
    std::vector<std::string> names, types;
    for (const auto &t : m_db->tables()) {
        names.push_back(t.name);
        types.push_back(t.type);
    }
    // aLower comes before T, so the list is not in plain byte order of names; only these three
    // objects appear, and the view is typed VIEW.
    EXPECT_EQ(names, (std::vector<std::string>{"aLower", "T", "V"}));
    EXPECT_EQ(types, (std::vector<std::string>{"TABLE", "TABLE", "VIEW"}));
}

TEST_F(PostgresEngineTest, ErrorsCarryTheServersMessageAndLeaveTheConnectionUsable)
{
    try {
        rows("select \"NoSuch\" from \"T\"");
        ADD_FAILURE() << "an unknown column";
    } catch (const SqlError &e) {
        EXPECT_THAT(e.what(), HasSubstr("NoSuch"));
    }
    // A NOT NULL violation on Flag also throws; select 1 then shows the connection still serves
    // requests after both errors.
    EXPECT_THROW(exec("insert into \"T\" (\"ID\", \"Flag\") values (1, null)"), SqlError);
    EXPECT_EQ(rows("select 1")[0][0].toInt(), 1);
}

TEST_F(PostgresEngineTest, AWrongLoginIsReportedWithTheDatabaseNamed)
{
    auto params = m_pg.params();
    // params is a sequence of key/value pairs; only dbname is replaced, so the failure comes from
    // the database name alone.
    for (auto &[k, v] : params)
        if (k == "dbname")
            v = "no_such_database_here";
    // A bare engine, opened without a Database.
    db::PostgresEngine engine(params);
    try {
        engine.open();
        ADD_FAILURE() << "no such database";
    } catch (const SqlError &e) {
        EXPECT_THAT(e.what(), HasSubstr("no_such_database_here"));
    }
    // A failed open leaves the engine closed.
    EXPECT_FALSE(engine.isOpen());
}

} // namespace
