/*
 * Runs the SQL helper routines against FakeDataSet scripts. Each test scripts the exact command
 * texts the routines must produce, so any change in the generated SQL makes the fake refuse with a
 * missing-table error. The tests cover RunSql's true or false answer, the classification captions
 * and fill rule, FillSubItems, and the bill counter's insert-or-update race handling in
 * NextBillNo.
 */
#include "shared/Error.h"
#include "shared/sql/BillNumber.h"
#include "shared/sql/Classifications.h"
#include "shared/sql/RunSql.h"
#include "tests/shared/FakeDataSet.h"

#include <gtest/gtest.h>

using namespace ko;
using namespace ko::sql;
using ko::test::FakeDataSet;
using Lines = std::vector<std::string>;

namespace {

// Builds a one-column MaxNo result with one row per value. An empty list gives a result with no
// rows.
FakeDataSet::Result counterRows(std::vector<Value> maxNos)
{
    FakeDataSet::Result r{{{"MaxNo", FieldType::Integer}}, {}};
    for (Value &v : maxNos)
        r.rows.push_back({std::move(v)});
    return r;
}

TEST(RunSqlTest, AnswersWhetherTheTextRanAndSwallowsErrors)
{
    FakeDataSet ds;
    ds.addResult("select 1", counterRows({Value(1)}));
    ds.failOn("update X set A=1");
    // The third argument picks open (true) or execute (false). A failure returns false instead of
    // throwing.
    EXPECT_TRUE(RunSql(ds, "select 1", true));
    EXPECT_TRUE(ds.isOpen());
    EXPECT_FALSE(RunSql(ds, "select * from Missing", true));
    // The failed open leaves the dataset closed because FakeDataSet::open closes it before looking
    // up the text.
    EXPECT_FALSE(ds.isOpen());
    EXPECT_TRUE(RunSql(ds, "delete from X", false));
    EXPECT_FALSE(RunSql(ds, "update X set A=1", false));
    // The refused update is listed because the fake records a text before refusing it.
    EXPECT_EQ(ds.executed, (Lines{"delete from X", "update X set A=1"}));
}

TEST(ClassificationsTest, CodesMapExactlyToTheirCaptions)
{
    struct Case
    {
        const char *code;
        const char *caption;
    };
    // Matching is exact: a lowercase code, a trailing blank, an empty code and an unknown code all
    // give an empty caption.
    const Case cases[] = {{"DW", "计量单位"},
                          {"KHLY", "客户来源"},
                          {"KPDJ", "考评等级"},
                          {"HFJE", "回访结果"},
                          {"ZZMM", "政治面貌"},
                          {"khly", ""},
                          {"KHLY ", ""},
                          {"", ""},
                          {"XX", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(classCaptionForCode(c.code), c.caption) << "'" << c.code << "'";
}

TEST(ClassificationsTest, AComboIsFilledWhenNearlyEmptyAndTheUnitListAlways)
{
    struct Case
    {
        const char *code;
        int items;
        bool fill;
    };
    // A combo needs filling when it has fewer than two items. DW always needs filling, but
    // lowercase dw is not treated as DW.
    const Case cases[] = {{"KHLY", 0, true},  {"KHLY", 1, true}, {"KHLY", 2, false},
                          {"KHLY", 5, false}, {"DW", 5, true},   {"dw", 5, false}};
    for (const Case &c : cases)
        EXPECT_EQ(classComboNeedsFill(c.code, c.items), c.fill) << c.code << " " << c.items;
}

TEST(ClassificationsTest, FillSubItemsAppendsTheChildrenInOrder)
{
    // The expected query keeps its leading blank and double blank, and the quote inside the type
    // name is doubled.
    const std::string text = " select TypeName from Pub_Project  where ParentCode = (select "
                             "ItemType from Pub_Project where TypeName='客户''来源')";
    FakeDataSet ds;
    ds.addResult(text,
                 {{{"TypeName", FieldType::Text}}, {{Value("电话")}, {Value("展会")}, {Value()}}});
    Lines list{"kept"};
    FillSubItems(list, "客户'来源", ds);
    // Children are appended after the existing entries in result order, and a Null cell becomes an
    // empty string.
    EXPECT_EQ(list, (Lines{"kept", "电话", "展会", ""}));
    // The query for "other" is not scripted, so the fake's error must reach the caller.
    EXPECT_THROW(FillSubItems(list, "other", ds), Error);
}

// The counter row is named by the table prefix plus the year and month of the bill date, giving
// "T" + "202405".
const std::string SelectCounter = "Select MaxNo from MaxBillNo where TableName='T202405'";
const std::string InsertCounter = "INSERT into MaxBillNo(TableName,MaxNo) VALUES ('T202405',2)";

TEST(BillNumberTest, ALostRaceForTheFirstCounterRowTakesTheNextSerial)
{
    FakeDataSet ds;
    // The first select finds no row. The insert is refused, and the second select, which is then
    // repeated, finds MaxNo 2. The bill therefore takes serial 2, padded to "0002", and the
    // counter moves to 3 only if it still holds 2.
    ds.addResult(SelectCounter, counterRows({}));
    ds.addResult(SelectCounter, counterRows({Value(2)}));
    ds.failOn(InsertCounter); // another session inserted the row first
    EXPECT_EQ(NextBillNo("BX", "2024-05-01", "T", ds), "BX2024050002");
    EXPECT_EQ(ds.executed.back(), "update MaxBillNo set MaxNo = 3 where TableName = 'T202405' "
                                  "and MaxNo = 2");
}

TEST(BillNumberTest, AFailedInsertWithTheRowStillMissingIsAnError)
{
    FakeDataSet ds;
    ds.addResult(SelectCounter, counterRows({}));
    ds.failOn(InsertCounter);
    EXPECT_THROW(NextBillNo("BX", "2024-05-01", "T", ds), SqlError);
}

TEST(BillNumberTest, ACounterThatKeepsChangingGivesUpWithAClearError)
{
    FakeDataSet ds;
    ds.addResult(SelectCounter, counterRows({Value(5)}));
    // With zero rows changed, every conditional update misses, so NextBillNo keeps retrying until
    // it stops with an error that names the counter row.
    ds.setRowsChanged(0);
    try {
        NextBillNo("BX", "2024-05-01", "T", ds);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find("T202405"), std::string::npos) << e.what();
    }
    EXPECT_GT(ds.executed.size(), 1u);
    EXPECT_LE(ds.executed.size(), 1000u);
}

TEST(BillNumberTest, AMalformedDateRunsNothing)
{
    // Each date lacks the four-digit year, two-digit month and two-digit day separated by '-', so
    // it must be rejected before any statement runs.
    for (const char *date : {"", "2024-5", "24-05-01", "2024/5/1", "abcd-ef-gh"}) {
        FakeDataSet ds;
        EXPECT_THROW(NextBillNo("BX", date, "T", ds), Error) << date;
        EXPECT_TRUE(ds.opened.empty() && ds.executed.empty()) << date;
    }
}

} // namespace
