/*
 * Checks the demonstration data generator. Its output must be the same on every run and match what
 * the kodemo program prints. InsertBuilder must refuse statements the server would refuse. The
 * generated statements must load into a new account set with consistent references, values from
 * the account set's lists, dates within two years, valid user groups and texts within their
 * columns' widths. Loading tests run each statement through the fixture's client on the fixture's
 * default SQLite engine and then query the result.
 */
#include "shared/schema/SchemaCatalog.h"
#include "tests/support/ServerFixture.h"
#include "tools/demodata/DemoDataGenerator.h"
#include "tools/demodata/InsertBuilder.h"

#include <gmock/gmock.h>

#include <set>
#include <sstream>

using namespace ko;
using ko::test::ServerFixture;
using ko::tools::DemoDataGenerator;
using ko::tools::InsertBuilder;

namespace {

class DemoDataTest : public ServerFixture
{
protected:
    // Takes the first column of the first row as a number, or -1 when there is no row. A check
    // that expects 0 then fails instead of passing on an empty result.
    std::int64_t count(const std::string &text)
    {
        const auto rows = query(text).rows;
        return rows.empty() ? -1 : rows.front().front().toInt();
    }

    void load()
    {
        const auto statements = DemoDataGenerator().statements();
        for (std::size_t i = 0; i < statements.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + statements[i]);
            // ASSERT ends load() at the first failing statement; callers wrap load() in
            // ASSERT_NO_FATAL_FAILURE so the test stops as well.
            ASSERT_NO_THROW(exec(statements[i]));
        }
    }
};

TEST(DemoDataGeneratorTest, OutputIsTheSameOnEveryRunAndFromTheProgram)
{
    const std::string first = DemoDataGenerator::fileText(DemoDataGenerator().statements());
    // Two separate generators must produce identical text.
    EXPECT_EQ(first, DemoDataGenerator::fileText(DemoDataGenerator().statements()));
    const auto program = test::runProgram(KO_KODEMO_BINARY, {});
    ASSERT_EQ(program.status, 0) << program.err;
    EXPECT_EQ(program.out, first);
    // A generator given 7 must produce different text, so that argument changes the data.
    EXPECT_NE(first, DemoDataGenerator::fileText(DemoDataGenerator(7).statements()));
}

TEST(DemoDataGeneratorTest, InsertBuilderRefusesWhatTheServerWouldRefuse)
{
    // A single quote inside text is doubled, and non-ASCII text passes through unchanged.
    EXPECT_EQ(InsertBuilder("KH").number("ID", 1).text("MC", "O'Neil 甲").statement(),
              "insert into KH(ID,MC) values(1,'O''Neil 甲')");
    // Twelve of these characters fit BH and a thirteenth is refused, so the builder checks the
    // column's width before any server sees the statement.
    EXPECT_NO_THROW(InsertBuilder("KH").text("BH", "一二三四五六七八九十一二"));
    EXPECT_THROW(InsertBuilder("KH").text("BH", "一二三四五六七八九十一二三"), std::runtime_error);
    // Also refused: a column the table lacks, text for DQID, the same column named twice in
    // different case, and the table Act_KOSys.
    EXPECT_THROW(InsertBuilder("KH").text("NoSuch", "x"), std::runtime_error);
    EXPECT_THROW(InsertBuilder("KH").text("DQID", "1"), std::runtime_error);
    EXPECT_THROW(InsertBuilder("KH").number("ID", 1).number("id", 2), std::runtime_error);
    EXPECT_THROW(InsertBuilder("Act_KOSys"), std::runtime_error);
}

TEST_F(DemoDataTest, LoadsIntoANewAccountSetWithConsistentReferences)
{
    ASSERT_NO_FATAL_FAILURE(load());

    const std::int64_t customers = count("select count(*) from KH");
    EXPECT_GE(customers, 300);
    EXPECT_LE(customers, 400);
    EXPECT_GE(count("select count(*) from YG"), 20);
    EXPECT_LE(count("select count(*) from YG"), 60);
    // At least five departments sit directly below department 1.
    EXPECT_GE(count("select count(*) from BM where ParentCode = 1"), 5);
    // Regions in three levels below the root.
    EXPECT_GT(count("select count(*) from DQ c, DQ p, DQ g where c.ParentCode = p.ID and "
                    "p.ParentCode = g.ID and g.ParentCode = 1"),
              0);
    // Each related table must reference at least 50 different customers, and no row may name a
    // customer ID missing from KH.
    for (const char *table :
         {"Crm_LinkMan", "Crm_CustVisit", "Crm_Custgj", "Crm_HeTong", "Crm_SaleChance"}) {
        SCOPED_TRACE(table);
        const std::string t = table;
        EXPECT_GE(count("select count(*) from (select distinct CustId from " + t + ") x"), 50);
        EXPECT_EQ(count("select count(*) from " + t + " where CustId not in (select ID from KH)"),
                  0);
    }

    // Each query counts rows whose reference finds no row. The tree checks for DQ and BM skip ID
    // 1, the root. The last query also requires company code 'KO' and a matching function node in
    // Sys_FuncTree_erp.
    const char *orphans[] = {
            "select count(*) from KH where DQID not in (select ID from DQ)",
            "select count(*) from DQ where ID > 1 and ParentCode not in (select ID from DQ)",
            "select count(*) from BM where ID > 1 and ParentCode not in (select ID from BM)",
            "select count(*) from YG where BMID not in (select ID from BM)",
            "select count(*) from YG where YGLBID not in (select ID from YGLB)",
            "select count(*) from KH where LevelID not in (select ID from VIPLevel)",
            "select count(*) from KH where LevelID not in (select ID from VIP)",
            "select count(*) from VIP where LevelID not in (select ID from VIPLevel)",
            "select count(*) from AppUserGroup where bmid not in (select ID from BM)",
            "select count(*) from Sys_GroupFuncRight where UserGroupNo not in "
            "(select ID from AppUserGroup)",
            "select count(*) from Sys_GroupFuncRight r where CompanyCode <> 'KO' or not exists "
            "(select * from Sys_FuncTree_erp t where t.FuncNodeNo = r.FuncNodeNo and "
            "t.ObjectName = r.ObjectName)",
    };
    // Each failing query is printed with its failure.
    for (const char *text : orphans)
        EXPECT_EQ(count(text), 0) << text;
}

TEST_F(DemoDataTest, ValuesComeFromTheAccountSetsListsAndDatesFromTheLastTwoYears)
{
    ASSERT_NO_FATAL_FAILURE(load());

    struct ListColumn
    {
        const char *table;
        const char *column;
        const char *classification;
    };
    // Each column's values must be entries of the named classification in Pub_Project: rows whose
    // ParentCode equals the classification row's ItemType.
    const ListColumn lists[] = {
            {"KH", "Laiy", "客户来源"},
            {"KH", "Zhuangt", "客户状态"},
            {"KH", "Xingy", "信用等级"},
            {"Crm_Custgj", "custphase", "客户阶段"},
            {"Crm_Custgj", "custstate", "客户状态"},
            {"Crm_SaleChance", "OppLevel", "机会阶段"},
            {"Crm_SaleChance", "ProChance", "预期机率"},
            {"Crm_CustVisit", "visitresult", "回访结果"},
            {"Crm_HeTong", "finish", "合同状态"},
            {"YG", "ZW", "职务"},
    };
    for (const auto &l : lists) {
        const std::string column = l.column;
        // For the first entry, this counts KH rows whose Laiy is not the TypeName of any entry
        // under the classification named beside it.
        const std::string text = "select count(*) from " + std::string(l.table) + " where " + column
                                 + " not in (select e.TypeName from Pub_Project e, "
                                 + "Pub_Project c where e.ParentCode = c.ItemType and "
                                 + "c.TypeName = '" + l.classification + "')";
        EXPECT_EQ(count(text), 0) << text;
    }

    // Dates must fall within the 731 days up to the generator's reference date. The first 10
    // characters of each value are an ISO date, and ISO dates compare correctly as text.
    const std::string last = DemoDataGenerator::referenceDate().iso();
    const std::string first = DemoDataGenerator::referenceDate().plusDays(-731).iso();
    for (const auto &[table, column] :
         std::vector<std::pair<std::string, std::string>>{{"Crm_CustVisit", "visittime"},
                                                          {"Crm_Custgj", "lasttime"},
                                                          {"Crm_HeTong", "bargaindate"}}) {
        const auto rows
                = query("select min(" + column + "), max(" + column + ") from " + table).rows;
        // min and max without GROUP BY yield exactly one row.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_GE(rows[0][0].toText().substr(0, 10), first) << table;
        EXPECT_LE(rows[0][1].toText().substr(0, 10), last) << table;
    }
}

TEST_F(DemoDataTest, UsersNameExistingGroupsAndTextsFitTheirColumns)
{
    ASSERT_NO_FATAL_FAILURE(load());

    // Group ID to group name, used to rebuild each user's expected gName.
    std::map<std::int64_t, std::string> groups;
    for (const auto &row : query("select ID, gName from AppUserGroup").rows)
        groups[row[0].toInt()] = row[1].toText();
    std::set<std::string> codes;
    const auto users = query("select uCode, gID, gName, uPassword from AppUser").rows;
    ASSERT_GT(users.size(), 5u);
    for (const auto &row : users) {
        SCOPED_TRACE(row[0].toText());
        // insert() reports false for a uCode seen before, so each code must appear only once.
        EXPECT_TRUE(codes.insert(row[0].toText()).second);
        // Passwords are at most 8 bytes long.
        EXPECT_LE(row[3].toText().size(), 8u);
        const std::string ids = row[1].toText();
        // gID must be a list in parentheses, at least "(n)".
        ASSERT_GE(ids.size(), 3u);
        ASSERT_EQ(ids.front(), '(');
        ASSERT_EQ(ids.back(), ')');
        std::stringstream list(ids.substr(1, ids.size() - 2));
        std::string id, names;
        while (std::getline(list, id, ',')) {
            ASSERT_TRUE(groups.count(std::stoll(id))) << ids;
            // For gID "(3,5)" with groups 3 and 5 named A and B, the expected gName is "A,B": the
            // names joined by commas in gID's order.
            names += (names.empty() ? "" : ",") + groups[std::stoll(id)];
        }
        EXPECT_EQ(row[2].toText(), names);
    }

    // Every text column of every table the data touch stays within its width.
    for (const char *table :
         {"DQ", "BM", "YG", "VIP", "KH", "Crm_LinkMan", "Crm_CustVisit", "Crm_Custgj", "Crm_HeTong",
          "Crm_SaleChance", "AppUserGroup", "AppUser", "Sys_GroupFuncRight"}) {
        // Widths come from SchemaCatalog; text columns with size 0 are skipped.
        for (const auto &c : schema::SchemaCatalog::instance().table(table)->columns) {
            if (c.type != FieldType::Text || c.size == 0)
                continue;
            // Counts the values longer than the column's width in the catalog.
            const std::string text = "select count(*) from " + std::string(table) + " where len("
                                     + c.name + ") > " + std::to_string(c.size);
            EXPECT_EQ(count(text), 0) << text;
        }
    }
}

} // namespace
