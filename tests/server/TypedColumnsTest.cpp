/*
 * Checks that typed columns refuse values of the wrong type written through plain SQL, on each
 * engine the fixture offers, and that accepted values read back with their column's type. m_pg
 * marks the PostgreSQL run. A SQLite-only test writes wrong types straight into the account file
 * with check constraints switched off. It expects each such cell to be read as its column's type
 * where possible, and as text otherwise.
 */
#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <optional>

using namespace ko;
using ko::test::EngineServerFixture;
using ko::test::ServerFixture;

namespace {

using TypedColumnsTest = EngineServerFixture;
/// Files of older versions, which are SQLite files.
using OlderFileColumnsTest = ServerFixture;

TEST_P(TypedColumnsTest, PlainSqlCannotStoreAValueOfTheWrongType)
{
    struct Case
    {
        const char *what;
        const char *statement;
        bool stored;
        /// PostgreSQL rounds a number assigned to an integer column, as Jet does.
        std::optional<bool> storedOnPostgres = {};
    };
    // Text '7.25' and '4' are accepted in number columns, and dates written with slashes or #…#
    // pass. A Null in a yes/no column is refused.
    const Case cases[] = {
            {"text in a money column", "insert into KH(ID,BH,QCJE) values(10,'a','abc')", false},
            {"text in a yes/no column", "insert into KH(ID,BH,ZT) values(11,'a','maybe')", false},
            {"text in an ID column", "insert into KH(ID,BH,DQID) values(12,'a','x')", false},
            {"text row key", "insert into KH(ID,BH) values('k','a')", false},
            {"fraction in an ID column", "insert into KH(ID,BH,DQID) values(23,'a',1.5)", false,
             true},
            {"text in a date column", "insert into Crm_LinkMan(id,Birthday) values(1,'not a date')",
             false},
            {"impossible date", "insert into Crm_LinkMan(id,Birthday) values(2,'2024-02-30')",
             false},
            {"impossible time",
             "insert into Crm_LinkMan(id,Birthday) values(8,'2024-02-03 25:61:00')", false},
            {"number in a date column", "insert into Crm_LinkMan(id,Birthday) values(3,45000)",
             false},
            {"updated to a text", "update KH set QCJE='lots' where ID=1", false},
            {"yes/no left unknown", "insert into KH(ID,BH,ZT) values(10,'a',Null)", false},
            {"yes/no updated to unknown", "update KH set ZT=Null where ID=1", false},

            {"numbers and yes/no", "insert into KH(ID,BH,QCJE,ZT,DQID) values(20,'a',12.5,True,3)",
             true},
            {"number written as text", "insert into KH(ID,BH,QCJE,DQID) values(21,'a','7.25','4')",
             true},
            {"nulls everywhere but the yes/no",
             "insert into KH(ID,BH,QCJE,DQID) values(22,Null,Null,Null)", true},
            {"date literal", "insert into Crm_LinkMan(id,Birthday) values(4,#2003-01-02#)", true},
            {"date and time text",
             "insert into Crm_LinkMan(id,Birthday) values(5,'2024-05-01 08:30:15')", true},
            {"date with slashes", "insert into Crm_LinkMan(id,Birthday) values(6,'2024/05/01')",
             true},
    };
    // Row 1 is the target of the update cases; its QCJE of 5 must survive them.
    exec("insert into KH(ID,BH,QCJE) values(1,'K1',5)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A case counts as stored unless exec throws. The message must name a constraint or type
        // failure from SQLite or PostgreSQL.
        bool stored = true;
        try {
            exec(c.statement);
        } catch (const Error &e) {
            stored = false;
            EXPECT_THAT(e.what(),
                        ::testing::AnyOf(::testing::HasSubstr("CHECK constraint failed"),
                                         ::testing::HasSubstr("NOT NULL constraint failed"),
                                         ::testing::HasSubstr("datatype mismatch"),
                                         ::testing::HasSubstr("invalid input syntax for type"),
                                         ::testing::HasSubstr("value out of range"),
                                         ::testing::HasSubstr("violates not-null constraint"),
                                         ::testing::HasSubstr("but expression is of type")));
        }
        // On PostgreSQL, a case's own expectation wins when it gives one.
        EXPECT_EQ(stored, m_pg && c.storedOnPostgres ? *c.storedOnPostgres : c.stored);
    }
    // What was refused left nothing behind.
    EXPECT_EQ(query("select count(*) from KH where ID between 10 and 13").rows[0][0].toInt(), 0);
    EXPECT_EQ(query("select QCJE from KH where ID=1").rows[0][0].toDouble(), 5.0);
    // A yes/no not given is no: "Not ZT" and "ZT" together reach every row.
    const auto noes = query("select count(*) from KH where Not ZT").rows[0][0].toInt();
    const auto yeses = query("select count(*) from KH where ZT").rows[0][0].toInt();
    EXPECT_EQ(noes + yeses, query("select count(*) from KH").rows[0][0].toInt());
    // Row 22 left ZT out and reads as no.
    EXPECT_FALSE(query("select ZT from KH where ID=22").rows[0][0].toBool());
    if (m_pg) {
        // The 1.5 stored on PostgreSQL became 2.
        EXPECT_EQ(query("select DQID from KH where ID=23").rows[0][0].toInt(), 2);
    }
}

TEST_P(TypedColumnsTest, ValuesStoredThroughPlainSqlReadBackWithTheirTypes)
{
    exec("insert into KH(ID,BH,QCJE,ZT,DQID) values(30,'a','7.25',True,'4')");
    exec("insert into Crm_LinkMan(id,Birthday) values(7,'2024/05/01')");
    const auto kh = query("select QCJE,ZT,DQID from KH where ID=30");
    ASSERT_EQ(kh.rows.size(), 1u);
    // Read back as a double and a bool, not as the text written.
    EXPECT_TRUE(kh.rows[0][0].isDouble());
    EXPECT_EQ(kh.rows[0][0].toDouble(), 7.25);
    EXPECT_TRUE(kh.rows[0][1].isBool());
    EXPECT_TRUE(kh.rows[0][1].toBool());
    EXPECT_EQ(kh.rows[0][2].toInt(), 4);
    const auto man = query("select Birthday from Crm_LinkMan where id=7");
    ASSERT_EQ(man.rows.size(), 1u);
    EXPECT_TRUE(man.rows[0][0].isDateTime());
    // A date written with slashes reads back with dashes.
    EXPECT_EQ(man.rows[0][0].toText().substr(0, 10), "2024-05-01");
}

TEST_F(OlderFileColumnsTest, CellsStoredWithAnotherTypeInOlderFilesReadAsTheirField)
{
    // Files made before the checks may hold any value in any column: each is read as its
    // field's type where it can be, else as the text it is.
    exec("insert into KH(ID,BH) values(40,'a')");
    exec("insert into KH(ID,BH) values(41,'b')");
    exec("insert into Crm_LinkMan(id) values(9)");
    // Opens the file directly, outside the server, to write what the checks would refuse.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((m_dir.path() + "/data/001/KoData.mdb").c_str(), &db), SQLITE_OK);
    // ignore_check_constraints lets these updates through.
    ASSERT_EQ(sqlite3_exec(db,
                           "pragma ignore_check_constraints=1;"
                           "update KH set QCJE='lots', ZT='yes', DQID=2.5 where ID=40;"
                           "update KH set QCJE=7, ZT=2, DQID='x' where ID=41;"
                           "update Crm_LinkMan set Birthday=45000 where id=9;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto kh = query("select QCJE,ZT,DQID from KH where ID>=40 order by ID");
    ASSERT_EQ(kh.rows.size(), 2u);
    EXPECT_EQ(kh.rows[0][0].toText(), "lots");
    EXPECT_TRUE(kh.rows[0][1].isBool());
    EXPECT_FALSE(kh.rows[0][1].toBool()) << "a text that is no number is no yes";
    EXPECT_TRUE(kh.rows[0][2].isDouble());
    // DQID keeps its fraction and reads as a double.
    EXPECT_EQ(kh.rows[0][2].toDouble(), 2.5);
    EXPECT_TRUE(kh.rows[1][0].isDouble());
    EXPECT_EQ(kh.rows[1][0].toDouble(), 7.0);
    EXPECT_TRUE(kh.rows[1][1].toBool());
    // "x" can be no number, so it stays text.
    EXPECT_TRUE(kh.rows[1][2].isText());
    EXPECT_EQ(kh.rows[1][2].toText(), "x");
    const auto man = query("select Birthday from Crm_LinkMan where id=9");
    ASSERT_EQ(man.rows.size(), 1u);
    // The 45000 in a date column reads as the text "45000" and is not turned into a date.
    EXPECT_EQ(man.rows[0][0].toText(), "45000");
}

// Instantiates TypedColumnsTest for each engine.
KO_ON_BOTH_ENGINES(TypedColumnsTest);

} // namespace
