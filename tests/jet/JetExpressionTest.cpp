/*
 * Runs Jet SQL through the translator on SQLite and on PostgreSQL and checks each answer against
 * what Jet gives. A fixture parameterized by dialect fills three tables with a few rows in SetUp,
 * writing yes/no literals the way each engine stores them. Each test then passes expectCases a
 * list of statements with their expected rows, or passes expectRefused a list of statements that
 * must throw a message containing a given fragment. Rows come back as display text, with cells
 * joined by '|' and null written as NULL. A derived fixture rebuilds the SQLite tables with
 * textCollation and adds accented and full-width names, and an alias of the base fixture runs on
 * SQLite only, with NOCASE columns.
 */
#include "jet/SqliteJetFunctions.h"
#include "tests/jet/JetEngineDatabase.h"
#include "tests/jet/JetTestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ko::jet::test {
namespace {

using Rows = std::vector<std::string>;

// One Jet statement and the rows it must give, each row written as its cells joined by '|'.
struct RowCase
{
    const char *jet;
    // Used on SQLite, and on PostgreSQL whenever the postgres list is empty.
    Rows rows;
    Rows postgres = {}; ///< where PostgreSQL types a value otherwise (a float for an integer)
};

/// Expressions whose answers Jet documents, run on each engine: each case is what Jet gives.
class JetExpressionTest : public ::testing::TestWithParam<Dialect>
{
protected:
    // The collation reaches only JetTestDatabase; the PostgreSQL branch of SetUp opens its
    // database without it.
    explicit JetExpressionTest(const std::string &collation = "NOCASE")
        : m_collation(collation)
    {}

    // gtest calls this once per test, so every test starts from a fresh database holding only
    // these rows.
    void SetUp() override
    {
        if (GetParam() == Dialect::Sqlite)
            db = std::make_unique<JetTestDatabase>(m_collation);
        else
            db = JetEngineDatabase::open(GetParam());
        // ParentCode is 1 for row 3 alone and 0 for rows 1 and 2, which
        // AScalarSubqueryGivesAtMostOneRecord relies on: one row for 1, two rows for 0.
        db->exec("INSERT INTO \"DQ\" VALUES (1,'North',0), (2,'south',0), (3,'East',1)");
        // SQLite files hold yes/no as -1/0, and customer 3 a 1 written by an older program
        const bool sqlite = GetParam() == Dialect::Sqlite;
        // Rows 1 and 4 share the MC 'Alpha'. Row 2 has a null LastVisit, and row 3 has null DQID,
        // JoinDate and LastVisit, so date filters drop them. On SQLite, row 3's stored 1 must
        // still read as True in the CStr test.
        db->exec(std::string("INSERT INTO \"KH\" (\"ID\", \"MC\", \"DQID\", \"ZT\", \"JoinDate\", "
                             "\"LastVisit\") VALUES")
                 + " (1,'Alpha',1," + (sqlite ? "-1" : "true")
                 + ",'2024-05-01 00:00:00','2024-05-01 10:00:00')," + " (2,'beta',2,"
                 + (sqlite ? "0" : "false") + ",'2024-06-01 00:00:00',NULL)," + " (3,'Gamma',NULL,"
                 + (sqlite ? "1" : "true") + ",NULL,NULL)," + " (4,'Alpha',1,"
                 + (sqlite ? "0" : "false") + ",'2023-12-31 00:00:00','2023-12-31 23:59:59')");
        // KHID 1 has two contacts, KHID 2 and 4 have one each, and KHID 3 has none. The
        // DISTINCTROW and subquery tests count on exactly this spread.
        db->exec("INSERT INTO \"Crm_LinkMan\" VALUES (1,1,'Li','123'), (2,2,'Wang',NULL),"
                 " (3,1,'Zhao','456'), (4,4,'Sun',NULL)");
    }

    // Checks every case even after an earlier one fails. A throwing statement becomes a failure
    // that names it rather than ending the test, and a mismatch prints the Jet text with its
    // translated SQL.
    void expectCases(const std::vector<RowCase> &cases)
    {
        for (const auto &c : cases) {
            try {
                // A non-empty postgres list replaces rows on PostgreSQL only. On SQLite rows is
                // always used.
                const bool own = GetParam() == Dialect::Postgres && !c.postgres.empty();
                EXPECT_EQ(db->rows(c.jet), own ? c.postgres : c.rows)
                        << c.jet << "\n-> " << db->translate(c.jet).sql;
            } catch (const std::exception &e) {
                ADD_FAILURE() << c.jet << ": " << e.what();
            }
        }
    }

    // A case passes only if the statement throws and the message contains the fragment. A
    // statement that runs is reported with its first row, or with "no rows".
    void expectRefused(const std::vector<std::pair<const char *, const char *>> &cases)
    {
        for (const auto &[jet, message] : cases) {
            try {
                const Rows rows = db->rows(jet);
                ADD_FAILURE() << jet << " gave " << (rows.empty() ? "no rows" : rows.front());
            } catch (const std::exception &e) {
                // The match is a substring search, so a short fragment such as "is not supported"
                // accepts any longer message that holds it.
                EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                        << jet << " -> " << e.what();
            }
        }
    }

    std::string m_collation;
    // Replaced in every SetUp, with the SQLite test database or with whatever
    // JetEngineDatabase::open gives for the dialect.
    std::unique_ptr<JetEngineDatabase> db;
};

// Gives the instantiated tests readable suffixes. Any dialect other than Sqlite is named
// "Postgres".
const auto engineName
        = [](const auto &info) { return info.param == Dialect::Sqlite ? "Sqlite" : "Postgres"; };

// A date plus a time gives that moment in either order. 10:00 plus 18:30 rolls over to 04:30 on
// the next day. A plain number adds days, so 1.25 is one day and six hours. A null operand gives
// null.
TEST_P(JetExpressionTest, DatePlusATimeIsThatMoment)
{
    expectCases({
            {"select #01/02/2003# + #7:00:00 AM#", {"2003-01-02 07:00:00"}},
            {"select #7:00:00 PM# + #01/02/2003#", {"2003-01-02 19:00:00"}},
            {"select #01/02/2003 10:00# + #18:30:00#", {"2003-01-03 04:30:00"}},
            {"select JoinDate + #12:30:00# from KH where ID = 1", {"2024-05-01 12:30:00"}},
            {"select LastVisit + #12:30:00# from KH where ID = 2", {"NULL"}},
            {"select #01/02/2003# + 1.25", {"2003-01-03 06:00:00"}},
    });
}

// Row 4's LastVisit of 23:59:59 still matches its day once the time is dropped. Rows with a null
// LastVisit never match. A second argument is refused as an unknown function, not as a bad
// argument.
TEST_P(JetExpressionTest, DateValueDropsTheTime)
{
    expectCases({
            {"select DateValue(#11/22/2003 10:42:58 PM#)", {"2003-11-22 00:00:00"}},
            {"select DateValue('2003-11-22 10:42')", {"2003-11-22 00:00:00"}},
            {"select DateValue(Null)", {"NULL"}},
            {"select ID from KH where DateValue(LastVisit) = #2023-12-31# order by ID", {"4"}},
            {"select ID from KH where DateValue(LastVisit) = #2024-05-01#", {"1"}},
    });
    expectRefused({{"select DateValue('no date')", "Type mismatch"},
                   {"select DateValue(#2003-11-22#, 1)", "Unknown function DateValue"}});
}

TEST_P(JetExpressionTest, CCurKeepsFourPlacesRoundedHalfToEven)
{
    expectCases({
            {"select CCur(123.4567812)", {"123.4568"}},
            {"select CCur(0.552222211) * 100", {"55.22"}},
            {"select CCur(1.23445), CCur(1.23455), CCur(-1.23445)", {"1.2344|1.2346|-1.2344"}},
            {"select CCur('12.5'), CCur(7), CCur(Null)", {"12.5|7|NULL"}, {"12.5|7.0|NULL"}},
    });
    expectRefused({{"select CCur(1e16)", "Overflow"}, {"select CCur('x')", "Type mismatch"}});
}

// The True/False text holds whether the engine stores yes/no as -1/0, as 1, or as a boolean.
// Comparisons give yes/no values too, so CStr(1=1) is True.
TEST_P(JetExpressionTest, CStrOfAYesNoValueIsTrueOrFalse)
{
    expectCases({
            {"select CStr(False), CStr(True), CStr(1=1), CStr(1=0)", {"False|True|True|False"}},
            {"select CStr(ZT) from KH order by ID", {"True", "False", "True", "False"}},
            {"select CStr(Not ZT) from KH where ID = 1", {"False"}},
            {"select Format(ZT) from KH where ID = 3", {"True"}},
            {"select CStr(12.5), CStr(-1), CStr('x')", {"12.5|-1|x"}},
            // a date reads as General Date writes it
            {"select CStr(#2003-01-02#), CStr(#2003-01-02 10:00#), CStr(#10:00#)",
             {"2003-01-02|2003-01-02 10:00:00|10:00:00"}},
            {"select Format(JoinDate), CStr(LastVisit) from KH where ID = 1",
             {"2024-05-01|2024-05-01 10:00:00"}},
    });
}

// Format names match without regard to case ('scientific' works). Yes/No and the other pairs treat
// any nonzero value, such as -2, as the first word. A date with no time writes only the date, and
// a bare time writes only the time.
TEST_P(JetExpressionTest, FormatWritesNamedFormats)
{
    expectCases({
            {"select Format(1.5661112106E-16, 'Scientific')", {"1.57E-16"}},
            {"select Format(1234.5, 'scientific'), Format(-0.000123, 'Scientific')",
             {"1.23E+03|-1.23E-04"}},
            {"select Format(99999, 'Scientific'), Format(0, 'Scientific')", {"1.00E+05|0.00E+00"}},
            {"select Format(1234.5, 'General Number'), Format(1234.5, 'Currency'), "
             "Format(1234.5, 'Fixed'), Format(1234.5, 'Standard')",
             {"1234.5|1,234.50|1234.50|1,234.50"}},
            {"select Format(0.1234, 'Percent'), Format(-2, 'Yes/No'), Format(0, 'True/False'), "
             "Format(1, 'On/Off'), Format(0, 'Yes/No')",
             {"12.34%|Yes|False|On|No"}},
            {"select Format(#2003-01-10 19:00:00#, 'General Date'), "
             "Format(#2003-01-10#, 'General Date'), Format(#19:00:00#, 'General Date')",
             {"2003-01-10 19:00:00|2003-01-10|19:00:00"}},
            {"select Format(#2003-01-10 19:05:09#, 'Long Date'), "
             "Format(#2003-01-10 19:05:09#, 'Medium Date'), "
             "Format(#2003-01-10 19:05:09#, 'Short Date')",
             {"2003-01-10 Friday|10-Jan-03|2003-01-10"}},
            {"select Format(#2003-01-10 19:05:09#, 'Long Time'), "
             "Format(#2003-01-10 19:05:09#, 'Medium Time'), "
             "Format(#2003-01-10 19:05:09#, 'Short Time')",
             {"19:05:09|07:05 PM|19:05"}},
            {"select Format(JoinDate, 'Short Date') from KH where ID = 1", {"2024-05-01"}},
            {"select Format(Null, 'Fixed'), Format(12), Format('abc', 'Fixed')", {"NULL|12|abc"}},
    });
}

// Unlike CCur, these round half away from zero: 2.5 gives 3, -2.5 gives -3, and 0.125 gives 0.13.
// The second section writes negatives without a sign, the third writes zero, and the fourth writes
// null. A date formats as its day count, with noon adding .50.
TEST_P(JetExpressionTest, FormatWritesUserDefinedNumberFormats)
{
    expectCases({
            {"select Format(48.14251, '.###'), Format(0.5, '.##'), Format(5, '#.##')",
             {"48.143|.5|5."}},
            {"select Format(1234567.891, '#,##0.00'), Format(5, '000'), Format(0, '0.0#'), "
             "Format(1.5, '0.0#')",
             {"1,234,567.89|005|0.0|1.5"}},
            {"select Format(1.005, '0.00'), Format(2.5, '0'), Format(-2.5, '0'), "
             "Format(0.125, '0.00')",
             {"1.01|3|-3|0.13"}},
            {"select Format(-5, '0;(0)'), Format(0, '0;(0);\"zero\"'), Format(5, "
             "'0;(0);\"zero\"'), "
             "Format(Null, '0;(0);\"zero\";\"none\"')",
             {"(5)|zero|5|none"}},
            {"select Format(12, '\"No. \"0'), Format(5, '$0.00'), Format(7, '\\#0')",
             {"No. 12|$5.00|#7"}},
            {"select Format('12.5', '0.00'), Format(#2003-01-02 12:00#, '0.00')",
             {"12.50|37623.50"}},
    });
    // digits among literals, scaling commas and exponents: PostgreSQL refuses them by name
    // rather than write something else
    const std::vector<RowCase> placed = {
            {"select Format(123456789, '000-00-0000'), Format(1234567, '#,##0,'), "
             "Format(0.256, '0.0%')",
             {"123-45-6789|1,235|25.6%"}},
            {"select Format(1234.5678, '0.00e-00'), Format(12345, '0.0E+0')", {"1.23e03|1.2E+4"}},
    };
    // PostgreSQL must refuse each placed case with a named error; a result that merely differs
    // would fail the test.
    if (GetParam() == Dialect::Sqlite)
        expectCases(placed);
    else
        for (const auto &c : placed)
            expectRefused({{c.jet, "is not supported"}});
}

// 'q y w ww' for 2006-11-22 gives quarter 4, day of year 326, weekday 4 counted from Sunday, and
// week 47. Starting weeks on Friday and requiring a full first week gives 46. The number 39043
// formats as the same day.
TEST_P(JetExpressionTest, FormatWritesUserDefinedDateFormats)
{
    expectCases({
            {"select Format(#01/10/2003 7:00:00 PM#, 'hh:nn a/p'), "
             "Format(#01/10/2003 7:00:00 AM#, 'h:nn AM/PM'), "
             "Format(#01/10/2003 0:30:00#, 'h:nn am/pm'), Format(#12:05#, 'h:nn A/P')",
             {"07:00 p|7:00 AM|12:30 am|12:05 P"}},
            {"select Format(#2006-11-22 08:05:03#, 'yyyy/mm/dd h:n:s'), "
             "Format(#2006-11-22 08:05:03#, 'hh:mm:ss')",
             {"2006/11/22 8:5:3|08:05:03"}},
            {"select Format(#2006-11-22#, 'dddd d mmmm yy'), Format(#2006-11-22#, 'ddd mmm'), "
             "Format(#2006-11-22#, 'q y w ww')",
             {"Wednesday 22 November 06|Wed Nov|4 326 4 47"}},
            {"select Format(#2006-11-22#, 'ww', 6, 3), Format(#2006-11-22#, 'w', 2)", {"46|3"}},
            {"select Format(#2006-11-22 08:05:03#, 'c'), Format(#2006-11-22 08:05:03#, 'ddddd'), "
             "Format(#2006-11-22 08:05:03#, 'ttttt')",
             {"2006-11-22 08:05:03|2006-11-22|08:05:03"}},
            {"select Format(#2006-11-22#, '\"Day \"d'), Format(#2006-11-22#, 'yyyy年m月d日'), "
             "Format(#2006-11-22#, 'aaaa oooo')",
             {"Day 22|2006年11月22日|Wednesday November"}},
            {"select Format(39043, 'yyyy-mm-dd'), Format('2006-11-22', 'mmm d')",
             {"2006-11-22|Nov 22"}},
    });
}

// A misspelled name, unknown letters, an unclosed quote, seven d's and five sections are each
// refused as unsupported. A first-day-of-week of 9 is instead an invalid call. The '>' and '<'
// sections change the case of non-ASCII letters too, such as Ü.
TEST_P(JetExpressionTest, FormatRefusesWhatItCannotWrite)
{
    expectRefused({
            {"select Format(1, 'Scientifc')", "Format: the format 'Scientifc' is not supported"},
            {"select Format(#2003-01-10#, 'yyyy-zz')", "is not supported"},
            {"select Format('abc', '@@@')", "is not supported"},
            {"select Format(1, '0.0x')", "is not supported"},
            {"select Format(1, '\"open')", "is not supported"},
            {"select Format(#2003-01-10#, 'ddddddd')", "is not supported"},
            {"select Format(1, '0;1;2;3;4')", "is not supported"},
            {"select Format(1, 'w', 9)", "Invalid procedure call"},
    });
    expectCases({{"select Format('MiXed', '>'), Format('MiXed Ü', '<')", {"MIXED|mixed ü"}}});
}

// Starting on Monday with the first four-day week, 2005-01-01 still falls in week 53 of the year
// before, and 2005-01-03 starts week 1. Weekday of 2024-05-05 is 1 by default, 7 counting from
// Monday and 2 counting from Saturday. An argument of 0 gives the same as the default.
TEST_P(JetExpressionTest, DatePartWeekdayAndDateDiffTakeTheirWeekArguments)
{
    expectCases({
            {"select DatePart('ww', #11/22/2006#, 6, 3), DatePart('ww', #11/22/2006#)", {"46|47"}},
            {"select DatePart('ww', #1/1/2005#, 2, 2), DatePart('ww', #1/3/2005#, 2, 2)", {"53|1"}},
            {"select DatePart('ww', #1/1/2006#, 1, 3), DatePart('ww', #1/7/2006#, 2, 3)", {"1|1"}},
            {"select DatePart('ww', #12/31/2006#, 0, 0), DatePart('w', #2024-05-05#, 2)", {"53|7"}},
            {"select Weekday(#2024-05-05#), Weekday(#2024-05-05#, 2), Weekday(#2024-05-05#, 7), "
             "Weekday(#2024-05-05#, 0)",
             {"1|7|2|1"}},
            {"select DateDiff('ww', #2024-05-04#, #2024-05-12#, 1), "
             "DateDiff('ww', #2024-05-04#, #2024-05-12#, 2), "
             "DateDiff('ww', #2024-05-04#, #2024-05-12#, 2, 2)",
             {"2|1|1"}},
    });
    expectRefused({{"select DatePart('ww', #11/22/2006#, 8)", "Invalid procedure call"},
                   {"select DatePart('ww', #11/22/2006#, 1, 4)", "Invalid procedure call"},
                   {"select Weekday(#2024-05-05#, -1)", "Invalid procedure call"}});
}

// A binary compare (0) finds 'C' at 6, and a text compare (1) finds 'c' at 3. Replace with a start
// of 3 returns only the text from there on, so 'b-c-'. A count of 1 replaces a single match. An
// empty search text also returns the text from the start. A null argument gives null.
TEST_P(JetExpressionTest, InStrStringAndReplaceTakeEveryArgument)
{
    expectCases({
            {"select InStr(1, 'abcABC', 'C', 0), InStr(1, 'abcABC', 'C', 1), InStr('abcABC', 'C'), "
             "InStr(5, 'abcABC', 'b', 1)",
             {"6|3|3|5"}},
            {"select InStr(1, 'ａｂＣ', 'ｃ', 1), InStr(1, 'ａｂＣ', 'ｃ', 0), InStr('ÄÖü', 'ö')",
             {"3|0|2"}},
            {"select InStr(1, Null, 'a', 0), InStr(1, 'a', 'a', Null)", {"NULL|NULL"}},
            {"select String(3, 'x'), String(2, '你好'), String(3, 65), String(0, 'a'), "
             "String(Null, 'a')",
             {"xxx|你你|AAA||NULL"}},
            {"select Replace('aXbxcx', 'x', '-'), Replace('aXbxcx', 'x', '-', 1, -1, 1), "
             "Replace('aXbxcx', 'x', '-', 3), Replace('aXbxcx', 'x', '-', 1, 1, 1)",
             {"aXb-c-|a-b-c-|b-c-|a-bxcx"}},
            {"select Replace('ÄäÄ', 'ä', 'e', 1, -1, 1), Replace('abc', '', 'x', 2)", {"eee|bc"}},
    });
    expectRefused({{"select InStr(1, 'a', 'a', 3)", "Invalid procedure call"},
                   {"select String(-1, 'a')", "Invalid procedure call"},
                   {"select String(2, '')", "Invalid procedure call"},
                   {"select String(1e9, 'a')", "too big"},
                   {"select Replace('a', 'a', 'b', 0)", "Invalid procedure call"},
                   {"select String(1)", "Unknown function String"}});
}

// DISTINCTROW collapses joined rows that come from the same source rows of the selected tables'
// columns. So two contacts of KH row 1 collapse, but KH rows 1 and 4 stay separate despite equal
// names. count(*) still counts all 4 joined rows. Under top 1, both 'Alpha' rows tie on the
// ordered value and both return.
TEST_P(JetExpressionTest, DistinctRowKeepsOneRowPerSourceRow)
{
    // customers 1 and 4 share their name; customer 1 has two contacts
    expectCases({
            {"select distinctrow K.MC from KH K inner join Crm_LinkMan L on L.KHID = K.ID "
             "order by K.MC",
             {"Alpha", "Alpha", "beta"}},
            {"select distinct K.MC from KH K inner join Crm_LinkMan L on L.KHID = K.ID "
             "order by K.MC",
             {"Alpha", "beta"}},
            {"select distinctrow MC, DQID from KH inner join Crm_LinkMan on KHID = KH.ID "
             "order by KH.ID",
             {"Alpha|1", "beta|2", "Alpha|1"}},
            {"select distinctrow K.MC, L.Name from KH K inner join Crm_LinkMan L on L.KHID = K.ID "
             "order by L.ID",
             {"Alpha|Li", "beta|Wang", "Alpha|Zhao", "Alpha|Sun"}},
            {"select distinctrow D.MC from (KH K inner join DQ D on K.DQID = D.ID) inner join "
             "Crm_LinkMan L on L.KHID = K.ID order by D.MC",
             {"North", "south"}},
            {"select distinctrow K.MC from KH K order by K.MC",
             {"Alpha", "Alpha", "beta", "Gamma"}},
            {"select distinctrow count(*) from KH K inner join Crm_LinkMan L on L.KHID = K.ID",
             {"4"}},
            {"select top 1 distinctrow K.MC from KH K inner join Crm_LinkMan L on L.KHID = K.ID "
             "order by K.MC",
             {"Alpha", "Alpha"}},
            // a derived table has no row ids: its rows count by value
            {"select top 2 distinctrow T.MC from (select ID, MC from KH) T inner join "
             "Crm_LinkMan L on L.KHID = T.ID order by T.MC",
             {"Alpha", "beta"}},
    });
}

// No row gives null, and two or more rows are refused.
TEST_P(JetExpressionTest, AScalarSubqueryGivesAtMostOneRecord)
{
    // PostgreSQL refuses such a subquery itself, in its own words
    const char *refused = GetParam() == Dialect::Sqlite
                                  ? "At most one record can be returned by this subquery"
                                  : "more than one row returned by a subquery";
    // Restricted to KH rows 2 and 3, the correlated subquery finds one contact and none.
    // Unrestricted, row 1's two contacts make it refuse.
    expectCases({
            {"select (select MC from DQ where ParentCode = 1)", {"East"}},
            {"select (select MC from DQ where ID = 99)", {"NULL"}},
            {"select (select max(ID) from DQ), (select top 1 ID from DQ)", {"3|1"}},
            {"select K.MC, (select L.Name from Crm_LinkMan L where L.KHID = K.ID) from KH K "
             "where K.ID in (2, 3) order by K.ID",
             {"beta|Wang", "Gamma|NULL"}},
            {"select ID from KH where DQID = (select ID from DQ where MC = 'south')", {"2"}},
    });
    expectRefused({
            {"select ID, (select MC from DQ where ParentCode = 0) from KH", refused},
            {"select K.MC, (select L.Name from Crm_LinkMan L where L.KHID = K.ID) from KH K",
             refused},
            {"select ID from KH where DQID = (select ID from DQ)", refused},
            {"select (select 1 from DQ union select 2 from DQ)", refused},
    });
}

/// A database made now: text columns with the collation that ignores the case of every letter.
class JetUnicodeCaseTest : public JetExpressionTest
{
protected:
    // textCollation changes only the SQLite columns.
    JetUnicodeCaseTest()
        : JetExpressionTest(textCollation)
    {}

    void SetUp() override
    {
        JetExpressionTest::SetUp();
        // Rows 10 and 14 differ only in letter case, while 12 and 13 are different words whose
        // first letters differ in case. Ordering them by MC as if case were ignored puts 'éclair'
        // first.
        db->exec("INSERT INTO \"KH\" (\"ID\", \"MC\") VALUES (10,'Ünïcode'), (11,'ａｂｃ'), "
                 "(12,'Émile'),"
                 " (13,'éclair'), (14,'ÜNÏCODE'), (15,'Ωmega')");
    }
};

// Case is ignored for accented, Greek and full-width letters. So 10 and 14 match each other and
// group together, giving counts 1, 1, 1, 1 and 2 over the six added rows. UCase results are
// compared the same way.
TEST_P(JetUnicodeCaseTest, TextComparesIgnoreTheCaseOfEveryLetter)
{
    expectCases({
            {"select ID from KH where MC = 'ÜNÏCODE' order by ID", {"10", "14"}},
            {"select ID from KH where MC like 'ünï%' order by ID", {"10", "14"}},
            {"select ID from KH where MC like '_NÏ%' order by ID", {"10", "14"}},
            {"select MC from KH where MC = 'ＡＢＣ'", {"ａｂｃ"}},
            {"select MC from KH where MC in ('ωMEGA', 'x')", {"Ωmega"}},
            {"select ID from KH where MC > 'ÜNÏCODD' and MC < 'ünïcodf' order by ID", {"10", "14"}},
            {"select MC from KH where ID >= 12 and ID <= 13 order by MC", {"éclair", "Émile"}},
            {"select MC from KH where MC between 'ÉMILE' and 'éclair' order by MC",
             {"éclair", "Émile"}},
            {"select count(*) from KH where ID >= 10 group by MC order by 1",
             {"1", "1", "1", "1", "2"}},
            {"select distinct MC from KH where ID in (10, 14)", {"Ünïcode"}},
            {"select MC from KH where UCase(MC) = 'ünïcode' order by ID", {"Ünïcode", "ÜNÏCODE"}},
            {"select UCase('ａｂｃ ω'), LCase('ÜNÏ Ω')", {"ＡＢＣ Ω|ünï ω"}},
    });
}

// An index on MC must give the same answers as the scan did.
TEST_P(JetUnicodeCaseTest, IndexesOnTextFollowTheCollation)
{
    db->exec("CREATE INDEX KH_MC ON \"KH\" (\"MC\")");
    expectCases(
            {{"select ID from KH where MC = 'ünïcode' order by ID", {"10", "14"}},
             {"select MC from KH where MC >= 'É' and MC < 'ê' order by MC", {"éclair", "Émile"}}});
    db->exec("CREATE UNIQUE INDEX DQ_MC ON \"DQ\" (\"MC\")");
    // 'NORTH' duplicates 'North' under the collation, so the unique index rejects it.
    EXPECT_THROW(db->exec("INSERT INTO \"DQ\" VALUES (9, 'NORTH', 0)"), std::runtime_error);
    // Must insert without throwing, since a full-width letter is not equal to its ASCII form even
    // ignoring case.
    db->exec("INSERT INTO \"DQ\" VALUES (8, 'Ｎorth', 0)"); // full-width N: another letter
}

// Files made before keep their NOCASE columns: they open and answer as they did, and a text
// that is not a column still compares without regard to any letter's case.
using JetNoCaseFileTest = JetExpressionTest;

// Appending '' makes MC an expression rather than a column, yet it still compares ignoring the
// case of Ü and Ï, groups rows 10 and 11 together, keeps one under DISTINCT, and sorts them as
// equal, so the ID breaks the tie.
TEST_P(JetNoCaseFileTest, FilesWithNoCaseColumnsKeepWorking)
{
    db->exec("INSERT INTO KH (ID, MC) VALUES (10,'Ünïcode')");
    expectCases({
            {"select ID from KH where MC = 'ALPHA' order by ID", {"1", "4"}},
            {"select MC from KH where MC like 'ünï%'", {"Ünïcode"}},
            {"select MC from KH where MC & '' = 'ÜNÏCODE'", {"Ünïcode"}},
    });
    db->exec("INSERT INTO KH (ID, MC) VALUES (11,'ÜNÏCODE')");
    expectCases({
            {"select count(*) from KH where ID >= 10 group by MC & ''", {"2"}},
            {"select distinct MC & '' from KH where ID >= 10", {"Ünïcode"}},
            {"select MC & '' as X from KH where ID >= 10 order by MC & '', ID",
             {"Ünïcode", "ÜNÏCODE"}},
    });
}

// Every expression test runs once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, JetExpressionTest,
                         ::testing::Values(Dialect::Sqlite, Dialect::Postgres), engineName);
// Runs on both engines; only the SQLite database receives the collation.
INSTANTIATE_TEST_SUITE_P(Engines, JetUnicodeCaseTest,
                         ::testing::Values(Dialect::Sqlite, Dialect::Postgres), engineName);
// NOCASE columns exist in SQLite files only
INSTANTIATE_TEST_SUITE_P(Engines, JetNoCaseFileTest, ::testing::Values(Dialect::Sqlite),
                         engineName);

} // namespace
} // namespace ko::jet::test
