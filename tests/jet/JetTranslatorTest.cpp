/*
 * Runs each test twice, once on an SQLite engine and once on a PostgreSQL engine, against the same
 * small set of tables. SetUp fills those tables through the translator, and expectRows compares
 * what each engine returns with one shared list of expected rows. Other tests check the result
 * column names, the number of rows each statement changes, the first table and the returns-rows
 * flag of a Translation, and the error messages for refused input, including limits on depth and
 * width. The last test needs no database: it compares the exact PostgreSQL text the translator
 * writes.
 */
#include "shared/Error.h"
#include "tests/jet/JetEngineDatabase.h"
#include "tests/jet/JetTestDatabase.h"

#include <gtest/gtest.h>

namespace ko::jet::test {
namespace {

using Rows = std::vector<std::string>;

// Fixture parameterised by Dialect. GoogleTest builds a new fixture for each test and dialect, so
// a test that changes rows never sees another test's changes.
class JetTranslatorTest : public ::testing::TestWithParam<Dialect>
{
protected:
    void SetUp() override
    {
        // Opens the engine for this instance's dialect. Every later call on db goes to that
        // engine.
        db = JetEngineDatabase::open(GetParam());
        // the rows go in as clients write them, so that both engines store them their own way
        const char *rows[] = {
                "insert into DQ values (1,'North',0)",
                "insert into DQ values (2,'south',0)",
                "insert into DQ values (3,'East',1)",
                "insert into VIP values (1,'Gold')",
                "insert into VIP values (2,'Silver')",
                "insert into KH values (1,'Alpha',1,1,True,False,#2024-05-01#,"
                "#2024-05-01 10:00:00#,10.5,Null)",
                "insert into KH values (2,'beta',2,2,False,True,#2024-06-01#,Null,20,'x')",
                "insert into KH values (3,'Gamma',Null,1,True,False,Null,Null,Null,Null)",
                "insert into KH values (4,'delta',1,2,False,False,#2023-12-31#,"
                "#2023-12-31 23:59:59#,20,Null)",
                "insert into Crm_LinkMan values (1,1,'Li','123')",
                "insert into Crm_LinkMan values (2,2,'Wang',Null)",
                "insert into Crm_LinkMan values (3,1,'Zhao','456')",
                "insert into [Order Items] values (1,1,2,1.5)",
                "insert into [Order Items] values (2,1,1,3)",
                "insert into [Order Items] values (3,2,5,2)",
        };
        // Each row goes through change, so the translator must handle the #…# literals, True/False
        // and Null before any test runs. KH rows have ten values each. Rows 1 and 3 share LevelID
        // 1, rows 2 and 4 share LevelID 2, and row 3 alone has a Null DQID.
        for (const char *row : rows)
            db->change(row);
        // customer 3 holds a yes/no value written as 1 by an older program
        if (GetParam() == Dialect::Sqlite)
            db->exec("UPDATE KH SET ZT = 1 WHERE ID = 3");
    }

    // Runs the Jet text, joins each row's cells with '|', and compares the result with the
    // expected rows after rowsAsShownBy adapts them to the dialect. On a mismatch, the text is
    // translated a second time so the message shows the SQL that was run.
    void expectRows(const std::string &jet, const Rows &expected)
    {
        try {
            EXPECT_EQ(db->rows(jet), rowsAsShownBy(GetParam(), expected))
                    << jet << "\n-> " << db->translate(jet).sql;
        } catch (const std::exception &e) {
            // Recording the exception as a failure, instead of letting it escape, keeps the loop
            // in the calling test going, so one bad case does not hide the cases after it.
            ADD_FAILURE() << jet << ": " << e.what();
        }
    }

    // Owned by the fixture and released when the fixture is destroyed; for PostgreSQL that drops
    // the throwaway database.
    std::unique_ptr<JetEngineDatabase> db;
};

// One query and its expected rows. Each row is one string of cells joined by '|', with NULL for a
// null cell.
struct RowCase
{
    const char *jet;
    Rows rows;
};

TEST_P(JetTranslatorTest, QueriesReturnWhatJetReturns)
{
    // Worked examples. 'top 1 … order by LevelID' yields Alpha and Gamma because both have LevelID
    // 1. For 'top 40 percent' over 3 rows, 1.2 rows round up to 2. 'ID between DQID and 2' keeps
    // ID 1 (1..2) and ID 2 (2..2), drops ID 3 because its DQID is Null, and drops ID 4 because 4
    // is above 2. '12.6 Mod 5' reads 12.6 as 13, giving 3, and 'Not 5' is bitwise, giving -6.
    // CLng(3.5) gives 4 while CInt(2.5) gives 2, because halves go to the even neighbour. ZT = -1
    // matches row 3 even where SQLite stores it as 1.
    const RowCase cases[] = {
            // names in brackets and any letter case
            {"select [mc] from [kh] where [id]=1", {"Alpha"}},
            {"select ID from [Order Items] where [Qty] > 1 order by ID", {"1", "3"}},
            // date literals in ISO and US order, two-digit years
            {"select MC from KH where JoinDate = #2024-05-01#", {"Alpha"}},
            {"select MC from KH where JoinDate = #5/1/2024#", {"Alpha"}},
            {"select MC from KH where JoinDate = #12/31/23#", {"delta"}},
            {"select MC from KH where LastVisit < #2024-01-01# ", {"delta"}},
            // date text compared with a date column is read as a date
            {"select MC from KH where JoinDate = '2024-5-1'", {"Alpha"}},
            {"select ID from KH where JoinDate between '2024-6-30' and '2024-1-1' order by ID",
             {"1", "2"}},
            // double-quoted strings
            {"select MC from KH where MC = \"beta\"", {"beta"}},
            {"select \"a\"\"b\" as s", {"a\"b"}},
            // yes/no: non-zero is Yes, whatever was stored
            {"select ID from KH where ZT = True order by ID", {"1", "3"}},
            {"select ID from KH where ZT = -1 order by ID", {"1", "3"}},
            {"select ID from KH where ZT = Yes order by ID", {"1", "3"}},
            {"select ID from KH where ZT order by ID", {"1", "3"}},
            {"select ID from KH where Not ZT order by ID", {"2", "4"}},
            {"select ID from KH where ZT = False order by ID", {"2", "4"}},
            {"select ID from KH where ZT <> True order by ID", {"2", "4"}},
            {"select ID from KH where ZT and not YWYBZ order by ID", {"1", "3"}},
            {"select iif(YWYBZ,'是','否') from KH where ID <= 2 order by ID", {"否", "是"}},
            {"select ID, (ID > 2) as Big from KH where ID in (2, 3) order by ID", {"2|0", "3|-1"}},
            // & gives NULL only when both sides are
            {"select MC & Memo from KH where ID in (1,2) order by ID", {"Alpha", "betax"}},
            {"select Memo & Memo from KH where ID = 1", {"NULL"}},
            {"select MC & ' ' & Amount from KH where ID = 1", {"Alpha 10.5"}},
            {"select MC + '!' from KH where ID = 1", {"Alpha!"}},
            // case-insensitive comparison and sorting
            {"select MC from KH where MC = 'ALPHA'", {"Alpha"}},
            {"select MC from KH where MC like 'B%'", {"beta"}},
            {"select MC from KH where MC like '_ET_'", {"beta"}},
            {"select MC from KH order by MC", {"Alpha", "beta", "delta", "Gamma"}},
            {"select UCase(MC) from KH where UCase(MC) = 'alpha'", {"ALPHA"}},
            {"select MC & '' as X from KH order by MC & ''", {"Alpha", "beta", "delta", "Gamma"}},
            {"select ID from KH where MC in ('ALPHA', 'Beta') order by ID", {"1", "2"}},
            // parenthesised and mixed joins
            {"select K.MC, D.MC, V.Name from (KH K left outer join DQ D on K.DQID=D.ID) "
             "left outer join VIP V on K.LevelID=V.id order by K.ID",
             {"Alpha|North|Gold", "beta|south|Silver", "Gamma|NULL|Gold", "delta|North|Silver"}},
            {"select K.MC, L.Name from Crm_LinkMan L, KH K inner join DQ D on K.DQID = D.ID "
             "where L.KHID = K.ID order by L.ID",
             {"Alpha|Li", "beta|Wang", "Alpha|Zhao"}},
            {"select k.MC, a.* from Crm_LinkMan a inner join kh k on a.KHID=k.ID where a.ID=2",
             {"beta|2|2|Wang|NULL"}},
            // IIf, IsNull, Nz, Switch
            {"select MC from KH where isnull(DQID)", {"Gamma"}},
            {"select MC from KH where DQID is null", {"Gamma"}},
            {"select Nz(Amount, 0) from KH where ID = 3", {"0"}},
            {"select Nz(Memo) from KH where ID = 1", {""}},
            {"select Switch(ID=1,'one',ID=2,'two') from KH order by ID",
             {"one", "two", "NULL", "NULL"}},
            {"select IIf(IsNull(Max(ID)),1,Max(ID)+1) from KH", {"5"}},
            {"select IIf(IsNull(Max(ID)),1,Max(ID)+1) from VIP where id > 100", {"1"}},
            // TOP keeps rows tied at the cut-off
            {"select top 1 MC from KH order by LevelID", {"Alpha", "Gamma"}},
            {"select top 1 MC from KH order by Amount desc, MC", {"beta"}},
            {"select top 1 MC from KH order by Amount desc", {"beta", "delta"}},
            {"select top 1 * from DQ order by ParentCode desc", {"3|East|1"}},
            {"select top 2 LevelID, count(*) as n from KH group by LevelID order by n desc, "
             "LevelID",
             {"1|2", "2|2"}},
            {"select top 50 percent ID from KH order by ID", {"1", "2"}},
            {"select top 50 percent ID from KH where ID < 4 order by ID", {"1", "2"}},
            {"select top 40 percent ID from KH where ID < 4 order by ID desc", {"3", "2"}},
            {"select top 1 MC from KH order by ID desc union all select top 1 MC from DQ "
             "where ID = 3",
             {"delta", "East"}},
            {"select top 1 MC from KH where ID = 2 union select top 1 MC from DQ where ID = 1 "
             "order by MC",
             {"beta", "North"}},
            // dates
            {"select Year(JoinDate), Month(JoinDate), Day(JoinDate) from KH where ID=1",
             {"2024|5|1"}},
            {"select DateAdd('m', 1, #2024-01-31#)", {"2024-02-29 00:00:00"}},
            {"select DateAdd('d', 1, JoinDate) from KH where ID = 4", {"2024-01-01 00:00:00"}},
            {"select JoinDate + 1 from KH where ID = 4", {"2024-01-01 00:00:00"}},
            {"select DateDiff('yyyy', #2023-12-31#, #2024-01-01#), DateDiff('d', #2023-12-31#, "
             "#2024-01-01#)",
             {"1|1"}},
            {"select DatePart('w', #2024-05-05#), Weekday(#2024-05-06#)", {"1|2"}},
            {"select count(*) from KH where JoinDate <= Date() and LastVisit < Now()", {"2"}},
            // arithmetic
            {"select 7/2, 7\\2, 12.6 Mod 5, 2^3, -2^2, Not 5, 5.5 \\ 2", {"3.5|3|3|8|-4|-6|3"}},
            // text functions on characters
            {"select Left('你好世界',2), Right('abc',2), Mid('abcdef',2,3), Len('你好')",
             {"你好|bc|bcd|2"}},
            {"select InStr('abcabc','C'), Trim('  a  '), UCase('straße é')", {"3|a|STRAßE É"}},
            // Format, conversions, rounding half to even
            {"select Format(#2024-05-01 13:05:09#, 'yyyy-mm-dd hh:nn:ss'), "
             "Format(#2024-05-01 13:05:09#, 'hh:mm')",
             {"2024-05-01 13:05:09|13:05"}},
            {"select Format(1234.5, '#,##0.00'), Format(0.256, '0.0%')", {"1,234.50|25.6%"}},
            {"select CInt(2.5), CLng(3.5), Round(2.5), Round(0.5), Round(1.5), Round(2.345, 2)",
             {"2|4|2|0|2|2.34"}},
            {"select Val(' 1 2 3abc'), CStr(12.5), CDbl('1.5'), Int(-8.4), Fix(-8.4)",
             {"123.0|12.5|1.5|-9|-8"}},
            // DISTINCTROW drops the duplicates a join makes
            {"select distinctrow K.MC from KH K inner join Crm_LinkMan L on L.KHID = K.ID "
             "order by K.MC",
             {"Alpha", "beta"}},
            // LIKE with character lists
            {"select MC from KH where MC like '[a-c]%' order by ID", {"Alpha", "beta"}},
            {"select MC from KH where MC like '[!a]%' order by ID", {"beta", "Gamma", "delta"}},
            // BETWEEN with the bounds either way round
            {"select ID from KH where Amount between 20 and 10 order by ID", {"1", "2", "4"}},
            {"select ID from KH where ID between 3 and 1 order by ID", {"1", "2", "3"}},
            {"select ID from KH where ID between DQID and 2 order by ID", {"1", "2"}},
            // subqueries, DISTINCT, grouping
            {"select MC from KH where ID in (select KHID from Crm_LinkMan) order by ID",
             {"Alpha", "beta"}},
            {"select MC from KH where ID not in (select KHID from Crm_LinkMan) order by ID",
             {"Gamma", "delta"}},
            {"select distinct LevelID from KH order by LevelID desc", {"2", "1"}},
            {"select LevelID, count(*), sum(Amount) from KH group by LevelID having count(*) > 1 "
             "order by LevelID",
             {"1|2|10.5", "2|2|40.0"}},
            {"select MC from KH K where exists (select * from Crm_LinkMan L where L.KHID = K.ID "
             "and L.Phone is not null)",
             {"Alpha"}},
            {"select (select count(*) from Crm_LinkMan L where L.KHID = K.ID) from KH K order by "
             "ID",
             {"2", "1", "0", "0"}},
            // nothing inside a string literal is rewritten
            {"select 'select [x] from #y# where ''a''=-- no comment & True' as s",
             {"select [x] from #y# where 'a'=-- no comment & True"}},
            {"select count(*) from KH where MC = 'O''Brien [x] #1# & Not'", {"0"}},
    };
    // Every case runs, even after an earlier one fails, because expectRows never throws.
    for (const auto &c : cases)
        expectRows(c.jet, c.rows);
}

// Without ORDER BY there can be no ties, so TOP only caps the count. TOP 75 percent of the 4 KH
// rows is 3, and each union branch keeps its own TOP 1, which gives 2 rows.
TEST_P(JetTranslatorTest, TopWithoutOrderLimitsTheRowCount)
{
    EXPECT_EQ(db->rows("select top 2 ID from KH").size(), 2u);
    EXPECT_EQ(db->rows("select top 75 percent ID from KH").size(), 3u);
    EXPECT_EQ(db->rows("select top 1 ID from KH union all select top 1 ID from DQ").size(), 2u);
}

TEST_P(JetTranslatorTest, ResultColumnsKeepTheClientsNames)
{
    // Result names follow what the client wrote. An expression without an alias is numbered
    // Expr1000, Expr1001 and so on, in order of appearance. K.ID comes back as ID, but K.MC and
    // D.MC keep their qualifiers, since both would otherwise be MC.
    const std::pair<const char *, Rows> cases[] = {
            {"select mc, ID as Code, Amount*2, K.ID, Amount/2 from KH K",
             {"mc", "Code", "Expr1000", "ID", "Expr1001"}},
            {"select K.MC, D.MC from KH K inner join DQ D on K.DQID = D.ID", {"K.MC", "D.MC"}},
            {"select [MC] as [Customer Name] from KH", {"Customer Name"}},
            {"select top 1 mc as Name, Amount from KH order by Amount", {"Name", "Amount"}},
    };
    // Compares names only; the rows are not checked here.
    for (const auto &[jet, names] : cases)
        EXPECT_EQ(db->columnNames(jet), names) << jet;
}

TEST_P(JetTranslatorTest, StatementsChangeTheRowsJetWould)
{
    // The leading EXPECT_EQ values are the affected-row counts that change reports. The text
    // '2024-5-1' is stored as a date, and True reads back as -1.
    EXPECT_EQ(
            db->change("insert into KH(ID, MC, ZT, JoinDate) values(10, 'New', True, '2024-5-1')"),
            1);
    expectRows("select ZT, JoinDate from KH where ID=10", {"-1|2024-05-01 00:00:00"});
    EXPECT_EQ(db->change("insert into KH values(11,'n',1,1,Yes,1,'2024/1/2',Null,1,'m')"), 1);
    expectRows("select ZT, YWYBZ, JoinDate from KH where ID=11", {"-1|-1|2024-01-02 00:00:00"});
    // DQ holds 3 rows, so an INSERT … SELECT over it adds 3 VIP rows, with IDs 11 to 13.
    EXPECT_EQ(db->change("insert into VIP select ID + 10, MC from DQ"), 3);
    EXPECT_EQ(db->change("update KH set ZT=1, JoinDate='2024/7/1', MC = MC & '+' where ID=2"), 1);
    expectRows("select ZT, JoinDate, MC from KH where ID=2", {"-1|2024-07-01 00:00:00|beta+"});
    // KH rows with DQID 1 are IDs 1, 4 and the newly inserted 11, which gives 3. The check below
    // looks for 'north' in lower case and still finds North, because comparison ignores letter
    // case.
    EXPECT_EQ(db->change("update KH K inner join DQ D on K.DQID = D.ID set K.Memo = D.MC "
                         "where D.ID = 1"),
              3);
    expectRows("select ID, Memo from KH where Memo = 'north' order by ID",
               {"1|North", "4|North", "11|North"});
    // At this point only ID 4 has ZT False, since ID 2 was set to 1 above. The next delete removes
    // 1 and 2, the linkmen's customers, and the one after removes 11. That leaves 3 and 10.
    EXPECT_EQ(db->change("delete * from KH where ZT=False"), 1);
    EXPECT_EQ(db->change("delete from KH where ID in (select KHID from Crm_LinkMan)"), 2);
    EXPECT_EQ(db->change("delete KH.* from KH where ID > 10"), 1);
    expectRows("select ID from KH order by ID", {"3", "10"});
}

// firstTable is the first table the statement reads or writes. It takes the catalogue's spelling
// ('kh' becomes KH) when the table is known, keeps the text as written for an unknown table, and
// is empty when there is no FROM.
TEST_P(JetTranslatorTest, NamesTheFirstTableAndWhetherRowsComeBack)
{
    struct Case
    {
        const char *jet;
        const char *first;
        bool rows;
    };
    // For a derived table the inner query's table counts. For a UNION the first branch counts.
    // Every INSERT, UPDATE and DELETE case has returnsRows false.
    const Case cases[] = {
            {"select k.QC,a.* from Crm_LinkMan a inner join kh k on a.KHID=k.ID", "Crm_LinkMan",
             true},
            {"select * from ((kh K left join DQ D on K.DQID=D.ID) left join VIP V on "
             "K.LevelID=V.id)",
             "KH", true},
            {"select (select count(*) from DQ) as n, MC from KH", "KH", true},
            {"select * from (select * from VIP) as T", "VIP", true},
            {"select MC from DQ union select MC from KH", "DQ", true},
            {"select 1", "", true},
            {"insert into [Order Items] (ID) values (1)", "Order Items", false},
            {"insert into vip select ID, MC from DQ", "VIP", false},
            {"update dq set MC='x'", "DQ", false},
            {"delete * from vip where id = 1", "VIP", false},
            {"delete from Unknown_Table", "Unknown_Table", false},
    };
    for (const auto &c : cases) {
        // Only the translation is checked; nothing runs on the engine.
        const Translation t = db->translate(c.jet);
        EXPECT_EQ(t.firstTable, c.first) << c.jet;
        EXPECT_EQ(t.returnsRows, c.rows) << c.jet;
    }
}

TEST_P(JetTranslatorTest, RefusesWhatItCannotTranslateWithAClearMessage)
{
    // Positions count from 1. In "select 'abc from KH" the quote is the 8th character, and in the
    // unbalanced case the '(' follows 23 characters. Each expected text only has to occur
    // somewhere in the message.
    const std::pair<std::string, std::string> cases[] = {
            {"select 'abc from KH", "Unterminated string literal at position 8"},
            {"select [MC from KH", "Unterminated bracketed name at position 8"},
            {"select * from KH where (ID = 1", "Unbalanced parentheses: '(' at position 24"},
            {"select * from KH where ID = 1)", "Unbalanced parentheses: unexpected ')'"},
            {"select [Forms]![F1]![ID] from KH", "[Forms]!"},
            {"select * from KH where ID = Forms!F1!ID", "[Forms]!"},
            {"select * from KH where JoinDate = #2004/20/12#", "Invalid date literal"},
            {"TRANSFORM count(*) as n select MC from KH group by MC pivot ZT", "TRANSFORM"},
            {"select * from KH; delete from KH", "Only one statement"},
            {"select Foo(1)", "Unknown function Foo"},
            {"select load_extension('x')", "Unknown function load_extension"},
            {"select * into Copy from KH", "SELECT … INTO"},
            {"", "empty"},
            {"select MC from", "Expected a table name"},
            {"select IIf(ZT, 1) from KH", "IIf expects three arguments"},
            {"insert into KH (ID, MC) values (1)", "INSERT names 2 columns but gives 1 values"},
            {"select top 0 * from KH", "TOP expects a positive whole number"},
            {"select " + std::string(1000, '(') + "1" + std::string(1000, ')'),
             "nested too deeply"},
    };
    // Any input that translates without throwing is a failure here. The find below allows extra
    // wording around the expected part of the message.
    for (const auto &[jet, message] : cases) {
        try {
            const Translation t = db->translate(jet);
            ADD_FAILURE() << "translated: " << jet << " -> " << t.sql;
        } catch (const SqlError &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                    << jet << " -> " << e.what();
        }
    }
}

// Joins first, n copies of each, and last. For example, repeated("select 1", "+1", 3) gives
// "select 1+1+1+1".
std::string repeated(const std::string &first, const std::string &each, int n,
                     const std::string &last = {})
{
    std::string out = first;
    for (int i = 0; i < n; ++i)
        out += each;
    return out + last;
}

/// Scalar subqueries, each the first operand of a chain of `length` additions.
std::string nestedChains(int depth, int length)
{
    // nestedChains(1, 2) is "(select 1+1+1)" and nestedChains(2, 1) is "(select (select 1+1)+1)".
    // At depth 3 with length 150, the chains stack to about 450 operator levels in one tree.
    return depth == 0 ? "1"
                      : "(select " + repeated(nestedChains(depth - 1, length), "+1", length) + ")";
}

// Operator chains are read in a loop but nest one level per operator in the tree; no input may
// take the stack down, and nothing a client really writes is refused on the way.
TEST_P(JetTranslatorTest, DeepAndWideTextsAreRefusedWithAMessage)
{
    // Flat chains of thousands of operators must fail with "too complex", and prefix operators,
    // calls and subqueries nested 5000 deep must fail with "nested too deeply". In both cases the
    // check ends the work with an error message rather than running out of stack. Lists of
    // columns, sort keys, groups, tables and UNION branches have their own counts.
    const std::pair<std::string, std::string> refused[] = {
            {repeated("select 1", "+1", 12000), "too complex"},
            {repeated("select 1", "-1", 12000), "too complex"},
            {repeated("select 1", "*1", 5000), "too complex"},
            {repeated("select 2", "^2", 5000), "too complex"},
            {repeated("select 'a'", " & 'a'", 5000), "too complex"},
            {repeated("select ID from KH where ID=1", " or ID=1", 5000), "too complex"},
            {repeated("select ID from KH where ID=1", " and ID=1", 5000), "too complex"},
            {repeated("select 1", "=1", 5000), "too complex"},
            {repeated("select ID from KH where MC", " is null", 5000), "too complex"},
            {repeated("select ID from KH where MC", " like 'a'", 5000), "too complex"},
            {repeated("select 1", " mod 1", 5000), "too complex"},
            {repeated("select 1", " between 1 and 1", 5000), "too complex"},
            {repeated("select 1", " in (1)", 5000), "too complex"},
            {repeated("select ", "not ", 5000, "1"), "nested too deeply"},
            {repeated("select ", "- ", 5000, "1"), "nested too deeply"},
            {repeated("select ", "abs(", 5000, "1") + std::string(5000, ')'), "nested too deeply"},
            {repeated("select ", "(select ", 5000, "1") + std::string(5000, ')'),
             "nested too deeply"},
            {repeated("select * from KH", " inner join DQ on 1=1", 5000), "too complex"},
            {repeated("select * from KH", " inner join DQ on 1=1", 70), "tables"},
            // three subqueries of 150 levels each are not deep one by one, but in one another
            {"select " + nestedChains(3, 150), "too complex"},
            {repeated("select ID", ", ID", 5000, " from KH"), "Too many columns"},
            {repeated("select ID from KH order by ID", ", ID", 5000), "Too many ORDER BY"},
            {repeated("select ID from KH group by ID", ", ID", 5000), "Too many GROUP BY"},
            {repeated("select ID from KH", ", DQ", 100), "tables"},
            {repeated("select 1", " union select 1", 1000), "Too many UNION"},
    };
    // Texts run to tens of thousands of characters, so the failure messages show only the first 80
    // of the text and of the SQL.
    for (const auto &[jet, message] : refused) {
        try {
            const Translation t = db->translate(jet);
            ADD_FAILURE() << "translated: " << jet.substr(0, 80) << " -> " << t.sql.substr(0, 80);
        } catch (const SqlError &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                    << jet.substr(0, 80) << " -> " << e.what();
        }
    }
    // long but ordinary texts still run
    expectRows(repeated("select 1", "+1", 299), {"300"});
    // Each ' & 'b'' adds one b, giving 'a' followed by 299 b's.
    expectRows(repeated("select 'a'", " & 'b'", 299), {"a" + std::string(299, 'b')});
    expectRows(repeated("select count(*) from KH where ID=0", " or ID=1", 300), {"1"});
    // An IN list of 50000 items is wide but flat, so it is accepted. Only ID 1 matches, so the
    // count is 1.
    expectRows(repeated("select count(*) from KH where ID in (0", ",1", 50000, ")"), {"1"});
    // UNION removes duplicates, so 401 branches of 1 collapse to a single row.
    expectRows(repeated("select 1", " union select 1", 400), {"1"});
}

// The lambda turns each Dialect into a test-name suffix, so every test is reported once for Sqlite
// and once for Postgres.
INSTANTIATE_TEST_SUITE_P(Engines, JetTranslatorTest,
                         ::testing::Values(Dialect::Sqlite, Dialect::Postgres),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names.
                             return info.param == Dialect::Sqlite ? "Sqlite" : "Postgres";
                         });

// What PostgreSQL must be told in its own words: names as the schema spells them (it folds
// unquoted ones and keeps quoted ones exact), numbered parameters, typed date literals, LIKE
// without an escape character, and TOP n inside union branches.
TEST(JetTranslatorPostgres, WritesTheEnginesOwnSpelling)
{
    // The translator is built straight from the test catalogue, so this test needs no connection
    // and compares text alone.
    const JetTranslator pg(JetTestDatabase::catalog(), Dialect::Postgres);
    // The ? placeholders become $1, $2 in order of appearance. ORDER BY adds NULLS FIRST. TOP
    // becomes FETCH FIRST … WITH TIES when the branch is sorted and LIMIT when it is not. A yes/no
    // value of 1 is written as true.
    const std::pair<const char *, const char *> cases[] = {
            {"select [mc] from kh where ID=?",
             "SELECT \"MC\" AS \"mc\" FROM \"KH\" WHERE (\"ID\" = $1)"},
            {"select k.mc from KH K where k.id = ? or k.DQID = ?",
             "SELECT \"K\".\"MC\" AS \"mc\" FROM \"KH\" AS \"K\" WHERE ((\"K\".\"ID\" = $1) OR "
             "(\"K\".\"DQID\" = $2))"},
            {"select ID from KH where LastVisit < #2024-01-02#",
             "SELECT \"ID\" AS \"ID\" FROM \"KH\" WHERE (\"LastVisit\" < TIMESTAMP '2024-01-02 "
             "00:00:00')"},
            {"select ID from KH where MC like 'a\\%'",
             "SELECT \"ID\" AS \"ID\" FROM \"KH\" WHERE (CAST(\"MC\" AS text) ILIKE 'a\\%' ESCAPE "
             "'')"},
            {"select top 1 ID from KH order by ID union select top 1 ID from DQ where ID = 3",
             "(SELECT \"ID\" AS \"ID\" FROM \"KH\" ORDER BY \"ID\" NULLS FIRST FETCH FIRST 1 ROWS "
             "WITH "
             "TIES) UNION (SELECT \"ID\" AS \"ID\" FROM \"DQ\" WHERE (\"ID\" = 3) LIMIT 1)"},
            {"update kh set zt = 1, mc = 'x' where id = 2",
             "UPDATE \"KH\" SET \"ZT\" = true, \"MC\" = 'x' WHERE (\"ID\" = 2)"},
    };
    // Exact string comparison, so any change in spacing or parentheses in the output fails this
    // test.
    for (const auto &[jet, sql] : cases)
        EXPECT_EQ(pg.translate(jet).sql, sql) << jet;
}

} // namespace
} // namespace ko::jet::test
