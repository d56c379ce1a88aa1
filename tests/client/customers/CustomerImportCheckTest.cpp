#include "client/customers/CustomerImportCheck.h"
#include "client/customers/CustomerImportFields.h"
#include "client/import/XlsxImportReader.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/import/ImportFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace ko::test {
namespace {

using client::CustomerImportCheck;
using client::CustomerImportFields;
using client::CustomerImportOptions;
using client::CustomerImportPlan;
using client::CustomerImportStored;
using client::ImportRows;
using Key = CustomerImportOptions::Key;
using Duplicates = CustomerImportOptions::Duplicates;

// The titles used by file(). A data row may have fewer cells than there are titles.
const QStringList Titles{"编号", "简称", "所属地区", "信用额度", "非使用中", "电话"};

CustomerImportStored stored()
{
    CustomerImportStored s;
    // Entries are {ID, number, short name}. Two customers share number 005 so that ambiguous
    // matches can be tested. The largest ID is 8, so new customers start at 9.
    s.customers
            = {{1, "001", "甲公司"}, {2, "002", "乙公司"}, {7, "005", "戊一"}, {8, "005", "戊二"}};
    // Entries are {ID, name}. Two regions named 重名 give the ambiguous case. The largest ID is 6,
    // so a new region gets 7.
    s.regions = {{1, "华东"}, {2, "上海"}, {5, "重名"}, {6, "重名"}};
    // Gold tests case-insensitive lookup, and the two levels named 两个 test an ambiguous level.
    s.levels = {{1, "Gold"}, {3, "银卡"}, {4, "两个"}, {5, "两个"}};
    // Entries are {contact ID, customer ID, name}. The largest contact ID is 12, so a new contact
    // gets 13. Customer 1 already has 张三 and customer 2 has 李四.
    s.contacts = {{12, 1, "张三"}, {4, 2, "李四"}};
    return s;
}

/// The title row, then one row per line from line 2 on.
ImportRows file(const QList<QStringList> &rows)
{
    ImportRows out{{1, Titles}};
    for (int i = 0; i < rows.size(); ++i)
        out << client::ImportRow{i + 2, rows[i]};
    return out;
}

CustomerImportPlan check(const ImportRows &rows, CustomerImportOptions options = {})
{
    // The mapping is the automatic one taken from the title row, as the window proposes it before
    // the user changes anything.
    return CustomerImportCheck::Run(rows, CustomerImportCheck::AutoMapping(rows.first().cells),
                                    options, stored());
}

QString text(const CustomerImportPlan::Customer &c, const char *field)
{
    return QString::fromStdString(c.values.value(field).toText());
}

TEST(CustomerImportCheckTest, ExportedTitlesMapThemselvesAndComputedOnesStayOut)
{
    // The list holds titles as the customer list exports them, including computed amounts, a
    // padded title, two titles for the same remark field and an unknown title.
    const QStringList exported{"编号",   "简称",     "全称",     "所属地区", "联系人",
                               " 电话 ", "实际欠款", "应收金额", "非使用中", "信用额度",
                               "备注",   "BZ",       "不知道"};
    QStringList mapped;
    for (const int field : CustomerImportCheck::AutoMapping(exported))
        mapped << (field < 0 ? "-" : CustomerImportFields::All()[field].name);
    // 备注 and BZ name the same field: the first column takes it.
    EXPECT_EQ(mapped, QStringList({"BH", "MC", "QC", "aDQMC", "LXR", "DH", "-", "-", "ZT", "XYED",
                                   "BZ", "-", "-"}));
}

TEST(CustomerImportCheckTest, RefusesEveryFaultyRowWithItsLineBeforeStoringAny)
{
    const CustomerImportPlan plan = check(file({
            {"101", "新甲", "华东", "1,234.50", "√", "021-1"},             // 2: good
            {"", "无编号", "华东"},                                        // 3
            {"102", "这个简称一共有二十一个字长长长长长长长长长", "华东"}, // 4
            {"103", "新丙", "华东", "abc"},                                // 5
            {"104", "新丁", "华东", "", "也许"},                           // 6
            {"105", "新戊", "火星"},                                       // 7
            {"101", "新己", "华东"},                                       // 8
            {"106", "新甲", "华东"},                                       // 9
            {"107", "乙公司", "华东"},                                     // 10
            {"108", "新庚", ""},                                           // 11
            {"", "", " "},                                                 // 12: blank
            {"109", "新辛", "重名"},                                       // 13
            {"110", "新壬", "上海", "2.5", "否"},                          // 14: good
            {"111", "新癸", "上海", "nan"},                                // 15
    }));
    struct Refused
    {
        int line;
        QString fragment;
    };
    const QList<Refused> expected{
            {3, "【编号】为空"},
            {4, "【简称】超过20个字符"},
            {5, "【信用额度】“abc”不是数字"},
            {6, "【非使用中】“也许”不是是否值"},
            {7, "地区“火星”不存在"},
            {8, "与第2行重复：“101”"},
            {9, "与第2行重复：“新甲”"},
            {10, "【简称】“乙公司”已被编号为002的客户使用"},
            {11, "【所属地区】为空"},
            {13, "有多个名为“重名”的地区"},
            {15, "【信用额度】“nan”不是数字"},
    };
    ASSERT_EQ(plan.refusals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan.refusals[i].line, expected[i].line);
        EXPECT_TRUE(plan.refusals[i].reason.contains(expected[i].fragment))
                << plan.refusals[i].reason.toStdString();
    }
    // One refusal makes the whole plan unacceptable, even though the two good rows still appear as
    // planned additions.
    EXPECT_FALSE(plan.acceptable());
    ASSERT_EQ(plan.additions.size(), 2);
    const auto &first = plan.additions[0];
    EXPECT_EQ(first.line, 2);
    EXPECT_EQ(first.id, 9) << "after the largest stored ID";
    EXPECT_EQ(first.values.value("XYED"), Value(1234.5));
    EXPECT_EQ(first.values.value("ZT"), Value(true));
    EXPECT_EQ(first.values.value("DQID"), Value(std::int64_t(1)));
    // A new customer starts as the customer window starts one.
    EXPECT_EQ(text(first, "QC"), "新甲");
    // The region name column is only a way in: it becomes DQID and is not kept among the values.
    EXPECT_EQ(text(first, "PriceLevel"), "批发价");
    EXPECT_FALSE(first.values.contains("aDQMC"));
    EXPECT_EQ(plan.additions[1].id, 10);
    EXPECT_EQ(plan.additions[1].values.value("ZT"), Value(false));
}

TEST(CustomerImportCheckTest, DuplicatesOfStoredCustomersFollowTheChosenKeyAndMode)
{
    struct Case
    {
        Key key;
        Duplicates mode;
        QStringList row; // 编号, 简称, 所属地区
        QString outcome; // "skip", "add", "update <id>" or a fragment of the refusal
    };
    // Worked cases: with number 001 and mode Update, customer 1 may keep its own short name, but
    // it is refused when it takes 乙公司 from customer 002. Number 005 matches two stored customers,
    // so it is refused in every mode. Keyed by short name, adding a second 乙公司 is refused, while a
    // name nobody has is added even in Skip mode.
    const Case cases[] = {
            {Key::Number, Duplicates::Skip, {"001", "甲新名", "华东"}, "skip"},
            {Key::Number, Duplicates::Update, {"001", "甲新名", "华东"}, "update 1"},
            {Key::Number, Duplicates::Add, {"001", "甲新名", "华东"}, "add"},
            {Key::Number, Duplicates::Update, {"001", "乙公司", "华东"}, "已被编号为002"},
            {Key::Number, Duplicates::Update, {"001", "甲公司", "华东"}, "update 1"},
            {Key::Number, Duplicates::Update, {"005", "戊", "华东"}, "对应多个已有客户"},
            {Key::ShortName, Duplicates::Skip, {"900", "乙公司", "华东"}, "skip"},
            {Key::ShortName, Duplicates::Update, {"900", "乙公司", "华东"}, "update 2"},
            {Key::ShortName, Duplicates::Update, {"900", "乙公司", ""}, "【所属地区】为空"},
            {Key::ShortName, Duplicates::Add, {"900", "乙公司", "华东"}, "已被编号为002"},
            {Key::ShortName, Duplicates::Skip, {"900", "丙公司", "华东"}, "add"},
    };
    for (const Case &c : cases) {
        // The third and fourth options are left at false and 0, so a missing region is refused
        // instead of being made.
        const CustomerImportPlan plan = check(file({c.row}), {c.key, c.mode, false, 0});
        QString outcome;
        // Each outcome is read in this order: a refusal first, then a skipped line, then an
        // update, then an addition.
        if (!plan.refusals.isEmpty())
            outcome = plan.refusals.first().reason;
        else if (!plan.skippedLines.isEmpty())
            outcome = "skip";
        else if (!plan.updates.isEmpty())
            outcome = "update " + QString::number(plan.updates.first().id);
        else if (!plan.additions.isEmpty())
            outcome = "add";
        EXPECT_TRUE(outcome.contains(c.outcome))
                << c.row.join(',').toStdString() << " key " << int(c.key) << " mode " << int(c.mode)
                << ": " << outcome.toStdString();
    }
}

TEST(CustomerImportCheckTest, AnUpdateChangesOnlyTheColumnsTheFileHas)
{
    // A file with only the short name and phone columns. The short name is both the key and one of
    // the values.
    ImportRows rows{{1, {"简称", "电话"}}, {2, {"乙公司", "021-5"}}};
    const CustomerImportPlan plan
            = CustomerImportCheck::Run(rows, CustomerImportCheck::AutoMapping(rows.first().cells),
                                       {Key::ShortName, Duplicates::Update, false, 0}, stored());
    ASSERT_EQ(plan.updates.size(), 1);
    QStringList changed = plan.updates.first().values.keys();
    changed.sort();
    // No defaults either: those are for new customers.
    EXPECT_EQ(changed, QStringList({"DH", "MC"}));
    EXPECT_EQ(text(plan.updates.first(), "DH"), "021-5");
}

TEST(CustomerImportCheckTest, MissingRegionsAreMadeOnceUnderTheChosenParent)
{
    const CustomerImportPlan plan
            = check(file({{"201", "甲", "新区"}, {"202", "乙", "新区 "}, {"203", "丙", "上海"}}),
                    {Key::Number, Duplicates::Skip, true, 2});
    ASSERT_TRUE(plan.acceptable());
    ASSERT_EQ(plan.newRegions.size(), 1);
    EXPECT_EQ(plan.newRegions[0].id, 7);
    EXPECT_EQ(plan.newRegions[0].name, "新区");
    EXPECT_EQ(plan.newRegions[0].parent, 2);
    QList<Value> regions;
    for (const auto &c : plan.additions)
        regions << c.values.value("DQID");
    // Both new-region rows point at the one new region 7, and the row for the existing 上海 points
    // at region 2.
    EXPECT_EQ(regions, QList<Value>({Value(std::int64_t(7)), Value(std::int64_t(7)),
                                     Value(std::int64_t(2))}));
}

TEST(CustomerImportCheckTest, RefusesAMappingThatCannotServe)
{
    const ImportRows rows = file({{"1", "甲", "华东"}});
    QList<int> noKey = CustomerImportCheck::AutoMapping(Titles);
    // With the default key being the number, a mapping without a number column cannot find the
    // stored customers, so Run throws.
    noKey[0] = -1;
    EXPECT_THROW(CustomerImportCheck::Run(rows, noKey, {}, stored()), Error);
    QList<int> twice = CustomerImportCheck::AutoMapping(Titles);
    // Column 5 is given the same field as column 1, and two columns on one field also make Run
    // throw.
    twice[5] = twice[1];
    EXPECT_THROW(CustomerImportCheck::Run(rows, twice, {}, stored()), Error);
    // Keyed by short name, a file without numbers serves for updates.
    noKey[1] = CustomerImportFields::IndexOf("MC");
    // The other options keep their defaults. Only the key changes, and keyed by short name the
    // missing number column is accepted.
    EXPECT_NO_THROW(CustomerImportCheck::Run(rows, noKey, {Key::ShortName}, stored()));
}

TEST(CustomerImportCheckTest, TheDiscountLevelIsLookedUpByItsName)
{
    struct Case
    {
        Duplicates mode;
        QString level;
        QString outcome; // "LevelID <id>", "no level", or a fragment of the refusal
    };
    const Case cases[] = {
            {Duplicates::Skip, "银卡", "LevelID 3"},
            {Duplicates::Skip, " GOLD ", "LevelID 1"}, // compared as the database compares
            {Duplicates::Skip, "", "no level"},
            {Duplicates::Update, "", "no level"}, // an update takes the level away
            {Duplicates::Skip, "铜卡", "第2行：折扣等级“铜卡”不存在"},
            {Duplicates::Skip, "两个", "有多个名为“两个”的折扣等级"},
            {Duplicates::Update, "银卡", "LevelID 3"},
    };
    for (const Case &c : cases) {
        const bool update = c.mode == Duplicates::Update;
        const ImportRows rows{{1, {"编号", "简称", "所属地区", "折扣等级"}},
                              {2, {update ? "002" : "900", "新名", "华东", c.level}}};
        const CustomerImportPlan plan = CustomerImportCheck::Run(
                rows, CustomerImportCheck::AutoMapping(rows.first().cells),
                {Key::Number, c.mode, false, 0}, stored());
        QString outcome;
        if (!plan.refusals.isEmpty())
            outcome = QString("第%1行：%2")
                              .arg(plan.refusals.first().line)
                              .arg(plan.refusals.first().reason);
        const auto &planned = update ? plan.updates : plan.additions;
        if (!planned.isEmpty()) {
            const auto &values = planned.first().values;
            EXPECT_TRUE(values.contains("LevelID")) << "a mapped level column is written";
            // Only the looked-up ID is written. The column holding the level's name is not a value
            // of its own.
            EXPECT_FALSE(values.contains(CustomerImportFields::LevelField));
            const Value level = values.value("LevelID");
            // An empty level is written as a null LevelID, so an update clears a level the
            // customer had.
            outcome = level.isNull() ? "no level"
                                     : "LevelID " + QString::fromStdString(level.toText());
        }
        EXPECT_TRUE(outcome.contains(c.outcome))
                << c.level.toStdString() << ": " << outcome.toStdString();
    }
}

TEST(CustomerImportCheckTest, ContactFieldsMapOnlyByTheirOwnLabels)
{
    const QStringList titles{"联系人", "电话",   "联系人:电话", "联系人:姓名",
                             "手机",   "Mobile", "联系人:生日", " 联系人:主联系人 "};
    QStringList mapped;
    for (const int field : CustomerImportCheck::AutoMapping(titles)) {
        if (field < 0)
            mapped << "-";
        else
            mapped << (CustomerImportFields::All()[field].target
                                       == CustomerImportFields::Target::Contact
                               ? "contact "
                               : "")
                              + CustomerImportFields::All()[field].name;
    }
    EXPECT_EQ(mapped, QStringList({"LXR", "DH", "contact Tel", "contact ContactName", "-", "-",
                                   "contact Birthday", "contact MainContact"}));
}

TEST(CustomerImportCheckTest, ContactValuesAreCheckedWithTheirCustomerRow)
{
    const ImportRows rows{
            {1,
             {"编号", "简称", "所属地区", "联系人:姓名", "联系人:生日", "联系人:主联系人",
              "联系人:传真"}},
            {2, {"101", "新甲", "华东", "赵一", "1980-5-1", "√", "021-1"}},
            {3, {"102", "新乙", "华东", "", "", "", ""}},
            {4, {"103", "新丙", "华东", "钱二", "五月", "", ""}},
            {5, {"104", "新丁", "华东", "孙三", "", "也许", ""}},
            {6, {"105", "新戊", "华东", "", "", "", "123456789012345678901"}},
            {7, {"106", "新己", "华东", "", "", "", "021-2"}},
    };
    const CustomerImportPlan plan = CustomerImportCheck::Run(
            rows, CustomerImportCheck::AutoMapping(rows.first().cells), {}, stored());
    struct Refused
    {
        int line;
        QString fragment;
    };
    const QList<Refused> expected{{4, "【联系人:生日】“五月”不是日期"},
                                  {5, "【联系人:主联系人】“也许”不是是否值"},
                                  {6, "【联系人:传真】超过20个字符"}};
    ASSERT_EQ(plan.refusals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan.refusals[i].line, expected[i].line);
        EXPECT_TRUE(plan.refusals[i].reason.contains(expected[i].fragment))
                << plan.refusals[i].reason.toStdString();
    }
    ASSERT_EQ(plan.additions.size(), 3);
    const auto &first = plan.additions[0];
    EXPECT_EQ(first.contactId, 13) << "after the largest stored contact ID";
    EXPECT_EQ(first.contact.value("ContactName"), Value("赵一"));
    EXPECT_EQ(first.contact.value("Birthday"), Value(DateTime{"1980-05-01 00:00:00"}));
    EXPECT_EQ(first.contact.value("MainContact"), Value(true));
    EXPECT_FALSE(first.values.contains("ContactName")) << "contact values stay off the customer";
    EXPECT_EQ(plan.additions[1].contactId, 0) << "a row without contact values makes no contact";
    EXPECT_TRUE(plan.additions[1].contact.isEmpty());
    EXPECT_EQ(plan.additions[2].contactId, 14) << "any one contact value makes a contact";
    EXPECT_EQ(plan.contactCount(), 2);
}

TEST(CustomerImportCheckTest, ABirthdayTypedAsADateInAWorkbookIsADate)
{
    // A spreadsheet program stores a typed date as a day count with a date format.
    TempDir dir;
    const QString path = QString::fromStdString(dir.path()) + "contacts.xlsx";
    // Both birthdays are written as day serials, each cell with its own date format. The reader
    // has to recognise either one as a date rather than a plain number.
    writeXlsx(path,
              {{"编号", "简称", "所属地区", "联系人:姓名", "联系人:生日"},
               {"101", "新甲", "华东", "赵一"},
               {"102", "新乙", "华东", "钱二"}},
              false,
              {{1, 4, daySerial(1980, 5, 1), "", 14},
               {2, 4, daySerial(1992, 12, 31), "yyyy\"年\"m\"月\"d\"日\"", 0}});
    const CustomerImportPlan plan = check(client::XlsxImportReader::Read(path));
    EXPECT_TRUE(plan.refusals.isEmpty())
            << (plan.refusals.isEmpty() ? "" : plan.refusals[0].reason.toStdString());
    ASSERT_EQ(plan.additions.size(), 2);
    EXPECT_EQ(plan.additions[0].contact.value("Birthday"), Value(DateTime{"1980-05-01 00:00:00"}));
    EXPECT_EQ(plan.additions[1].contact.value("Birthday"), Value(DateTime{"1992-12-31 00:00:00"}));
}

TEST(CustomerImportCheckTest, AnUpdatedCustomerGetsTheContactOnlyWhenItHasNoneOfThatName)
{
    const ImportRows rows{{1, {"编号", "联系人:姓名", "联系人:手机"}},
                          {2, {"001", " 张三 ", "139"}},
                          {3, {"002", "张三", "138"}}};
    const CustomerImportPlan plan
            = CustomerImportCheck::Run(rows, CustomerImportCheck::AutoMapping(rows.first().cells),
                                       {Key::Number, Duplicates::Update, false, 0}, stored());
    ASSERT_TRUE(plan.acceptable());
    ASSERT_EQ(plan.updates.size(), 2);
    EXPECT_EQ(plan.updates[0].contactId, 0) << "customer 1 has 张三 already";
    // " 张三 " matches customer 1's existing 张三 once trimmed. Its line is recorded as kept rather
    // than planned as a new contact.
    EXPECT_EQ(plan.keptContactLines, QList<int>({2}));
    EXPECT_EQ(plan.updates[1].contactId, 13) << "customer 2 has only 李四";
    EXPECT_EQ(plan.updates[1].contact.value("Mobile"), Value("138"));
}

} // namespace
} // namespace ko::test
