/*
 * Checks the tables that PostgresDdl creates for the account database, on a live PostgreSQL test
 * database. SetUp builds a Database over a PostgresEngine and takes the account tables from the
 * schema catalog. It then runs each createTables statement in order, so every test starts from the
 * full schema with no rows. The helpers exec, value and failure run SQL in the Native form. With
 * them the tests probe table and index names, case-blind text, column constraints, the ID counters
 * and large memo and blob values.
 */
#include "db/PostgresDdl.h"
#include "db/Database.h"
#include "db/PostgresEngine.h"
#include "shared/Error.h"
#include "shared/schema/SchemaCatalog.h"
#include "tests/support/PgTestDatabase.h"

#include <gmock/gmock.h>

using namespace ko;
using ::testing::HasSubstr;

namespace {

/// Every table of an account database, made by the statements an installation runs.
class PostgresDdlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SchemaCatalog is a singleton: the same catalog is handed to the Database and supplies
        // the table list, so what createTables builds and what the tests expect come from one
        // place.
        const auto &schema = schema::SchemaCatalog::instance();
        m_db = std::make_unique<db::Database>(std::make_unique<db::PostgresEngine>(m_pg.params()),
                                              jet::Dialect::Postgres, schema);
        m_tables = schema.tablesOf(schema::DatabaseKind::Account);
        // The statements run one at a time in the order createTables returns them; a SqlError from
        // any of them escapes SetUp and fails the test before its body runs.
        for (const std::string &sql : db::PostgresDdl::createTables(m_tables))
            exec(sql);
    }

    std::int64_t exec(const std::string &sql, const std::vector<Value> &params = {})
    {
        return m_db->execute(sql, params, db::SqlForm::Native);
    }

    // Asks fetch for a packet of 1 and returns the first cell of the first row; a query that
    // yields no rows makes rows.at(0) throw std::out_of_range.
    Value value(const std::string &sql)
    {
        std::vector<db::Row> rows;
        m_db->query(sql, {}, db::SqlForm::Native)->fetch(1, rows);
        return rows.at(0).at(0);
    }

    /// The error a statement fails with; empty when it runs.
    std::string failure(const std::string &sql, const std::vector<Value> &params = {})
    {
        // Only SqlError is caught and turned into text; any other exception leaves the helper and
        // fails the test.
        try {
            exec(sql, params);
        } catch (const SqlError &e) {
            return e.what();
        }
        return {};
    }

    // Declared before m_db, so m_pg outlives it: members are destroyed in reverse order, and the
    // Database goes first.
    test::PgTestDatabase m_pg;
    std::unique_ptr<db::Database> m_db;
    // Pointers into the catalog singleton, kept so a test can pass the same set of tables to
    // resynchroniseCounters.
    std::vector<const schema::TableDef *> m_tables;
};

TEST_F(PostgresDdlTest, EveryTableIsThereAsTheSchemaSpellsIt)
{
    std::vector<std::string> expected, actual;
    for (const auto *t : m_tables)
        expected.push_back(t->name);
    for (const auto &t : m_db->tables())
        actual.push_back(t.name);
    // Both lists are sorted so the comparison does not depend on the order in which tables()
    // returns them.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
    // Besides the tables, the index named KH_BH must exist, and exactly once.
    EXPECT_EQ(value("select count(*) from pg_indexes where indexname = 'KH_BH'").toInt(), 1);
}

TEST_F(PostgresDdlTest, TextComparesWithoutRegardToCaseInKeysToo)
{
    // BH is stored as 'k-abc' and MC as 'Zhang', yet both = 'ZHANG' and like 'K-%' match, so
    // equality and like ignore case in these columns.
    exec("insert into \"KH\" (\"ID\", \"BH\", \"MC\") values (1, 'k-abc', 'Zhang')");
    EXPECT_EQ(value("select count(*) from \"KH\" where \"MC\" = 'ZHANG' and \"BH\" like 'K-%'")
                      .toInt(),
              1);
    // 'kh' and 'KH' differ only in case, so the second insert is refused as a duplicate: the
    // unique key on TableName ignores case as well.
    exec("insert into \"MaxBillNo\" (\"TableName\", \"MaxNo\") values ('kh', 1)");
    EXPECT_THAT(failure("insert into \"MaxBillNo\" (\"TableName\", \"MaxNo\") values ('KH', 2)"),
                HasSubstr("duplicate key"));
}

TEST_F(PostgresDdlTest, ColumnsRefuseWhatTheirTypeCannotHold)
{
    // 21 plain characters, one more than the 20 that the Chinese text shows MC accepts.
    const std::string wide(21, 'x');
    // Twenty characters but three UTF-8 bytes each, so accepting it shows the width is counted in
    // characters, not bytes.
    const std::string chineseFits = "一二三四五六七八九十一二三四五六七八九十"; // 20 characters
    struct Case
    {
        const char *what;
        std::string sql;
        std::vector<Value> params;
        const char *error; ///< empty: accepted
    };
    // The cases run in order and depend on it: the row with ID 1 written by the first case is what
    // makes the third a duplicate key.
    const Case cases[] = {
            {"text at its width in characters",
             "insert into \"KH\" (\"ID\", \"MC\") values (1, ?)",
             {Value(chineseFits)},
             ""},
            {"text wider than its column",
             "insert into \"KH\" (\"ID\", \"MC\") values (2, ?)",
             {Value(wide)},
             "check constraint"},
            {"duplicate row key", "insert into \"KH\" (\"ID\") values (1)", {}, "duplicate key"},
            {"yes/no left unknown",
             "insert into \"KH\" (\"ID\", \"ZT\") values (3, null)",
             {},
             "null value"},
            {"text in a number column",
             "insert into \"KH\" (\"ID\", \"DQID\") values (4, 'north')",
             {},
             "invalid input syntax"},
            {"a date that is no date",
             "insert into \"AppLog\" (\"uName\", \"RQ\") values ('a', '2023-02-30')",
             {},
             "out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = failure(c.sql, c.params);
        // An empty error text in a case means the statement must succeed; otherwise the message
        // must contain that text.
        if (*c.error)
            EXPECT_THAT(error, HasSubstr(c.error));
        else
            EXPECT_EQ(error, "");
    }
    // Row 1 was inserted without ZT, so this reads the column's default.
    EXPECT_EQ(value("select \"ZT\" from \"KH\" where \"ID\" = 1"), Value(false))
            << "a yes/no not given is no";
}

TEST_F(PostgresDdlTest, CountersMovePastExplicitIdsWhenResynchronised)
{
    // An explicit ID of 7 is written first; resynchroniseCounters then returns statements for the
    // tables passed, and each runs in turn.
    exec("insert into \"TableColumns\" (\"ID\", \"TableName\") values (7, 'KH')");
    for (const std::string &sql : db::PostgresDdl::resynchroniseCounters(m_tables))
        exec(sql);
    exec("insert into \"TableColumns\" (\"TableName\") values ('DQ')");
    // 7 was the highest ID, so the next generated one is 8.
    EXPECT_EQ(value("select max(\"ID\") from \"TableColumns\"").toInt(), 8);
}

TEST_F(PostgresDdlTest, CountersFollowExplicitIdsWrittenAnyTimeAndNeverGoBack)
{
    // Inserts a row without an ID and returns the highest ID, which is the generated one as long
    // as nothing larger exists.
    const auto next = [this](const char *table) {
        exec(std::string("insert into \"TableColumns\" (\"TableName\") values ('") + table + "')");
        return value("select max(\"ID\") from \"TableColumns\"").toInt();
    };
    EXPECT_EQ(next("A"), 1);
    exec("insert into \"TableColumns\" (\"ID\", \"TableName\") values (7, 'KH')");
    EXPECT_EQ(next("B"), 8) << "an explicit ID moves the counter past it";
    exec("insert into \"TableColumns\" (\"ID\", \"TableName\") values (20, 'x'), (21, 'y')");
    // 20 and 21 are written in one statement; the counter follows the larger, giving 22.
    EXPECT_EQ(next("C"), 22);
    exec("delete from \"TableColumns\" where \"ID\" >= 20");
    exec("insert into \"TableColumns\" (\"ID\", \"TableName\") values (5, 'KH')");
    // The rows at 20 and above were deleted and a lower 5 written, yet the next generated ID is
    // 23, not 6 or 20, since 22 was already handed out.
    exec("insert into \"TableColumns\" (\"TableName\") values ('D')");
    EXPECT_EQ(value("select \"ID\" from \"TableColumns\" where \"TableName\" = 'D'").toInt(), 23)
            << "numbers handed out are never handed out again";
}

TEST_F(PostgresDdlTest, AStoredMemoAndBlobComeBackWhole)
{
    const std::string memo(100000, 'm');
    // Byte i holds i*13 cut to a char, so the 70000 bytes cycle through every byte value, zero
    // included; a blob cut at a zero byte or altered as text would not compare equal.
    std::string picture(70000, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 13);
    exec("insert into \"YG_Pict\" (\"ID\", \"YGID\", \"pict\") values (1, 1, ?)",
         {Value(Bytes{picture})});
    EXPECT_EQ(value("select \"pict\" from \"YG_Pict\""), Value(Bytes{picture}));
    // The 100000-character memo must come back with every character, far beyond any short text
    // width.
    exec("insert into \"Crm_LinkMan\" (\"id\", \"introduce\") values (9, ?)", {Value(memo)});
    EXPECT_EQ(value("select \"introduce\" from \"Crm_LinkMan\""), Value(memo));
}

} // namespace
