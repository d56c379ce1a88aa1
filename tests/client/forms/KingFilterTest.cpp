/*
 * Tests the universal filter through three pieces. The TKingFilter dialog is opened through
 * TKingFilterDialog::Execute or a TKingFilterDialog component. The ConditionFilter record test is
 * built from FilterCondition lines. FilterConditionStore keeps confirmed conditions under a key
 * joining the window's object name and the dataset's name, such as "frmYgList.Yg". Record-test
 * cases bypass the dialog: filterBy stores the lines under a fresh key and installs a
 * ConditionFilter over that slot as the dataset's onFilterRecord. Dialog cases run inside a
 * ModalFormScript, while MessageScript records each message box and supplies scripted answers.
 */
#include "client/forms/TKingFilterDialog.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/forms/ConditionFilter.h"
#include "client/forms/FilterConditionStore.h"
#include "client/forms/TKingFilter.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "shared/Error.h"
#include "tests/client/QStringPrinter.h"
#include "tests/support/OlderAccountFile.h"
#include "tests/support/ServerFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

using namespace ko;
using namespace ko::client;

namespace {

using Ids = std::set<std::int64_t>;
using Op = FilterOperator;
// Shorthands for the link that joins a condition line to the result of the lines before it.
constexpr FilterLink And = FilterLink::And;
constexpr FilterLink Or = FilterLink::Or;

// Item texts of a combo box in index order.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Texts of the list's lines in row order, as the dialog renders them.
QStringList linesOf(const QListWidget &list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// Throws instead of returning null, so a missing control fails the test with its name.
template<typename T>
T &child(const QWidget &form, const char *name)
{
    T *found = form.findChild<T *>(name);
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return *found;
}

void click(const QWidget &form, const char *button)
{
    child<QPushButton>(form, button).click();
}

/// Puts a condition into the dialog's editors as a user picks it.
void define(const QWidget &form, const QString &field, const QString &op, const QString &value,
            FilterLink link = And)
{
    // Link index 1 is Or and any other link is And. Field and operator are matched by their shown
    // text and throw if not offered, so a case cannot silently set the wrong one. The value is
    // typed as edit text, not picked from the value list.
    child<QComboBox>(form, "cbLink").setCurrentIndex(link == Or ? 1 : 0);
    auto &fields = child<QComboBox>(form, "cbFields");
    const int f = fields.findText(field);
    if (f < 0)
        throw std::runtime_error("no field " + field.toStdString());
    fields.setCurrentIndex(f);
    auto &ops = child<QComboBox>(form, "cbConditions");
    const int o = ops.findText(op);
    if (o < 0)
        throw std::runtime_error("no operator " + op.toStdString());
    ops.setCurrentIndex(o);
    child<QComboBox>(form, "cbValue").setEditText(value);
}

/// A real server with five employees, read two to a packet, whose fields are of every type the
/// filter knows; the fourth holds nothing but its number. A grid shows them in a window.
class KingFilterTest : public test::ServerFixture
{
protected:
    void SetUp() override
    {
        // Five rows over three packets of two each. Row 1 has a date-time with 08:30, row 5 one at
        // exactly 08:00, and rows 1 and 5 share a birthday. BZ values differ only in case and
        // position of abc, and one holds a semicolon, so each text operator and the line separator
        // get tested.
        ServerFixture::SetUp();
        exec("delete from YG");
        exec("insert into YG(ID,BH,XM,CSRQ,JBGZ,LZ,BYRQ,F3,BZ) values(1,'Y1','张三',"
             "#1990-01-15#,99,false,#2010-07-01 08:30:00#,5,'a;b')");
        exec("insert into YG(ID,BH,XM,CSRQ,JBGZ,LZ,BYRQ,F3,BZ) values(2,'Y2','李四',"
             "#1985-06-30#,100,true,#2008-07-01#,100,'abc')");
        exec("insert into YG(ID,BH,XM,CSRQ,JBGZ,LZ,BYRQ,F3,BZ) values(3,'Y3','王五',"
             "#2000-12-31#,1050,false,#2022-07-01 17:45:00#,1050,'xabcx')");
        // A file made before yes/no columns were never unknown may hold a Null there.
        test::allowUnknownYesNo(test::accountFileOf(m_dir.path()), "YG");
        // Row 4 sets only ID, BH and a Null LZ, leaving every other field Null for the
        // Null-handling cases.
        exec("insert into YG(ID,BH,LZ) values(4,'Y4',Null)");
        exec("insert into YG(ID,BH,XM,CSRQ,JBGZ,LZ,BYRQ,F3,BZ) values(5,'Y5','Abc',"
             "#1990-01-15#,200.5,true,#2010-07-01 08:00:00#,200,'ABC')");
        m_ds = makeDataSet("Yg");
        m_source = std::make_unique<DataSource>(m_ds.get());
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName("frmYgList");
        m_grid = std::make_unique<DbGrid>(m_window.get());
        m_grid->setDataSource(m_source.get());
        // Captions the grid shows; the picture column is listed but offers no operator, and the
        // hidden ID column is not offered at all.
        const char *columns[][2] = {{"BH", "编号"},   {"XM", "姓名"},   {"F3", "件数"},
                                    {"JBGZ", "工资"}, {"CSRQ", "生日"}, {"BYRQ", "毕业"},
                                    {"LZ", "离职"},   {"BZ", "备注"},   {"YGIMAGE", "照片"}};
        for (const auto &c : columns)
            m_grid->addColumn(c[0], QString::fromUtf8(c[1]));
        m_grid->addColumn("ID", "内码")->setVisible(false);
        m_ds->open();
        m_messages = std::make_unique<MessageScript>();
        // The store lives for the program run: each test starts from a run without conditions.
        for (const char *key : {"frmYgList.Yg", "frmYgList.Yg2", "frmOther.Yg"})
            FilterConditionStore::Global().setConditions(key, {});
    }

    void TearDown() override
    {
        // The grid is a child of the window, so it is reset first; Qt removes a deleted child from
        // its parent, and the window then does not delete it a second time.
        m_messages.reset();
        m_grid.reset();
        m_window.reset();
        m_source.reset();
        m_ds.reset();
        ServerFixture::TearDown();
    }

    // Every dataset made here shares the provider and query; only the name differs, and the name
    // is part of the store key. The number format groups thousands, which is why values such as
    // "1,050" are shown in the value list and accepted.
    std::unique_ptr<ClientDataSet> makeDataSet(const std::string &name)
    {
        auto ds = std::make_unique<ClientDataSet>(name);
        ds->setConnection(m_client.get());
        ds->setProviderName("pYg");
        ds->setCommandText("select ID,BH,XM,CSRQ,JBGZ,LZ,BYRQ,F3,BZ,YGIMAGE from YG order by ID");
        ds->setPacketRecords(2);
        ds->setDefaultNumberFormat("#,0.##");
        return ds;
    }

    /// The IDs of the rows the dataset shows, every packet read.
    static Ids shown(ClientDataSet &ds)
    {
        // Fetches every packet first, so rows not yet read are counted too, then reads ID from
        // each visible record by position.
        ds.fetchAll();
        Ids ids;
        for (int recNo = 1; recNo <= ds.loadedVisibleCount(); ++recNo) {
            const ClientDataSet::Peek peek(ds, recNo);
            ids.insert(ds.fieldByName("ID").asInteger());
        }
        return ids;
    }

    /// Filters the dataset by `conditions` through a slot of the store, as the dialog leaves it.
    Ids filterBy(const std::vector<FilterCondition> &conditions)
    {
        // A fresh key per call keeps cases from sharing a store slot.
        const std::string key = "test." + std::to_string(++m_keys);
        FilterConditionStore::Global().setConditions(key, conditions);
        m_ds->events().onFilterRecord = ConditionFilter(FilterConditionStore::Global().slot(key));
        // Turning filtering off and on again makes the dataset test every record with the new
        // handler even when it was already filtered.
        m_ds->setFiltered(false);
        m_ds->setFiltered(true);
        return shown(*m_ds);
    }

    /// Opens the filter over the window's grid; `act` works in the dialog.
    bool runFilter(const std::function<void(TKingFilter &)> &act, QWidget *window = nullptr)
    {
        // The script runs act once the modal dialog is shown; the cast assumes that dialog is a
        // TKingFilter. Execute returns true after Ok and false after Cancel in these tests.
        ModalFormScript script([&](QDialog &d) { act(static_cast<TKingFilter &>(d)); });
        return TKingFilterDialog::Execute(window ? *window : *m_window, *m_grid);
    }

    std::unique_ptr<ClientDataSet> m_ds;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<DbGrid> m_grid;
    std::unique_ptr<MessageScript> m_messages;
    int m_keys = 0;
};

TEST_F(KingFilterTest, DialogOffersTheShownColumnsAndTheOperatorsOfEachFieldType)
{
    runFilter([&](TKingFilter &form) {
        EXPECT_EQ(form.objectName(), "KingFilter");
        EXPECT_EQ(form.windowTitle(), "万能过滤");
        EXPECT_EQ(form.minimumSize(), QSize(498, 266));
        EXPECT_EQ(form.maximumSize(), QSize(498, 266));
        EXPECT_EQ(itemsOf(child<QComboBox>(form, "cbLink")), QStringList({"并且", "或者"}));
        EXPECT_EQ(child<QComboBox>(form, "cbLink").currentIndex(), 0);
        auto &fields = child<QComboBox>(form, "cbFields");
        EXPECT_EQ(itemsOf(fields), QStringList({"编号", "姓名", "件数", "工资", "生日", "毕业",
                                                "离职", "备注", "照片"}));
        EXPECT_EQ(fields.currentIndex(), 0);
        const QStringList buttons[]
                = {{"btNew", "添加条件"},   {"btDel", "删除条件"}, {"btReplace", "替换条件"},
                   {"btClear", "清除条件"}, {"btOk", "确    定"},  {"btCancel", "取    消"}};
        for (const QStringList &b : buttons)
            EXPECT_EQ(child<QPushButton>(form, b[0].toLatin1().constData()).text(), b[1]);

        // Text fields offer all twelve operators; numbers, dates and date-times offer the first
        // six comparisons; yes/no fields only equal and not equal; the picture offers none, which
        // disables the box and leaves no selection.
        const QStringList all = {"等于", "不等于",     "大于", "大于或等于", "小于", "小于或等于",
                                 "始于", "并非起始于", "止于", "并非结束于", "包含", "不包含"};
        const QStringList compare = all.mid(0, 6);
        struct Case
        {
            QString field;
            QStringList ops;
        };
        const Case cases[] = {{"编号", all},     {"件数", compare}, {"工资", compare},
                              {"生日", compare}, {"毕业", compare}, {"离职", {"等于", "不等于"}},
                              {"备注", all},     {"照片", {}}};
        auto &ops = child<QComboBox>(form, "cbConditions");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.field.toStdString());
            fields.setCurrentIndex(fields.findText(c.field));
            EXPECT_EQ(itemsOf(ops), c.ops);
            EXPECT_EQ(ops.isEnabled(), !c.ops.isEmpty());
            EXPECT_EQ(ops.currentIndex(), c.ops.isEmpty() ? -1 : 0);
        }
        // A picture offers nothing to compare and cannot be added.
        click(form, "btNew");
        // Adding with the picture field shows a message and adds no line.
        EXPECT_TRUE(form.lines().empty());
        EXPECT_EQ(m_messages->texts(),
                  std::vector<QString>{"“照片”不能作为过滤条件，请选择其他字段！"});
    });
}

TEST_F(KingFilterTest, RecordTestComparesByTheFieldsType)
{
    struct Case
    {
        const char *what;
        const char *field;
        Op op;
        const char *value;
        Ids expected;
    };
    // Traces: "int > grouped" reads 1,000 as 1000, so only 1050 (row 3) passes. "int = with
    // decimals" accepts 1,050.00 because its fraction is zero. "date-time >" with 08:00 drops row
    // 5, at exactly 08:00, and row 2 from 2008, but keeps row 1 at 08:30. "text <> keeps an empty
    // one" keeps row 4, whose Null text reads as empty and so differs from abc.
    const Case cases[] = {
            // Integers compare as numbers, not as text: 1,050 is greater than 200.
            {"int >", "F3", Op::Greater, "100", {3, 5}},
            {"int > grouped", "F3", Op::Greater, "1,000", {3}},
            {"int = shown", "F3", Op::Equal, "1,050", {3}},
            {"int = with decimals", "F3", Op::Equal, "1,050.00", {3}},
            {"int <>", "F3", Op::NotEqual, "100", {1, 3, 5}},
            {"int >=", "F3", Op::GreaterOrEqual, "200", {3, 5}},
            {"int <", "F3", Op::Less, "100", {1}},
            {"int <=", "F3", Op::LessOrEqual, "100", {1, 2}},
            {"float >", "JBGZ", Op::Greater, "100", {3, 5}},
            {"float > 200", "JBGZ", Op::Greater, "200", {3, 5}},
            {"float = shown", "JBGZ", Op::Equal, "1,050.00", {3}},
            {"float = fraction", "JBGZ", Op::Equal, "200.5", {5}},
            {"float <", "JBGZ", Op::Less, "100", {1}},
            {"float <=", "JBGZ", Op::LessOrEqual, "100", {1, 2}},
            {"date =", "CSRQ", Op::Equal, "1990-01-15", {1, 5}},
            {"date = other form", "CSRQ", Op::Equal, "1990/1/15", {1, 5}},
            {"date = time ignored", "CSRQ", Op::Equal, "1990-01-15 12:00", {1, 5}},
            {"date >", "CSRQ", Op::Greater, "1990-01-15", {3}},
            {"date <", "CSRQ", Op::Less, "1990-01-15", {2}},
            {"date <>", "CSRQ", Op::NotEqual, "1990-01-15", {2, 3}},
            {"date-time >", "BYRQ", Op::Greater, "2010-07-01 08:00", {1, 3}},
            {"date-time >=", "BYRQ", Op::GreaterOrEqual, "2010-07-01 08:00", {1, 3, 5}},
            {"date-time = midnight", "BYRQ", Op::Equal, "2008-07-01", {2}},
            {"boolean = True", "LZ", Op::Equal, "True", {2, 5}},
            {"boolean = False", "LZ", Op::Equal, "False", {1, 3}},
            {"boolean = 是", "LZ", Op::Equal, "是", {2, 5}},
            {"boolean <> true", "LZ", Op::NotEqual, "true", {1, 3}},
            {"text =", "XM", Op::Equal, "张三", {1}},
            {"text = Latin", "XM", Op::Equal, "Abc", {5}},
            {"text = is case-sensitive", "XM", Op::Equal, "abc", {}},
            {"text <> keeps an empty one", "BZ", Op::NotEqual, "abc", {1, 3, 4, 5}},
            {"text >", "BH", Op::Greater, "Y3", {4, 5}},
            {"text <=", "BH", Op::LessOrEqual, "Y2", {1, 2}},
            {"begins", "BZ", Op::BeginsWith, "a", {1, 2}},
            {"not begins", "BZ", Op::NotBeginsWith, "a", {3, 4, 5}},
            {"ends", "BZ", Op::EndsWith, "bc", {2}},
            {"not ends", "BZ", Op::NotEndsWith, "bc", {1, 3, 4, 5}},
            {"ends longer than the text", "BZ", Op::EndsWith, "zabc", {}},
            {"contains", "BZ", Op::Contains, "abc", {2, 3}},
            {"not contains", "BZ", Op::NotContains, "abc", {1, 4, 5}},
            {"contains Chinese", "XM", Op::Contains, "三", {1}},
            {"a value holding ;", "BZ", Op::Equal, "a;b", {1}},
            {"contains ;", "BZ", Op::Contains, ";", {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filterBy({{And, c.field, c.op, c.value}}), c.expected);
    }
}

TEST_F(KingFilterTest, NullAndUnreadableValuesRejectTheRowWithoutThrowing)
{
    struct Case
    {
        const char *what;
        std::vector<FilterCondition> conditions;
        Ids expected;
    };
    // Row 4 holds Null in every field but its number.
    const Case cases[] = {
            {"Null integer", {{And, "F3", Op::NotEqual, "5"}}, {2, 3, 5}},
            {"Null float", {{And, "JBGZ", Op::LessOrEqual, "1000"}}, {1, 2, 5}},
            {"Null date", {{And, "CSRQ", Op::NotEqual, "2000-01-01"}}, {1, 2, 3, 5}},
            {"Null date-time", {{And, "BYRQ", Op::Less, "2030-01-01"}}, {1, 2, 3, 5}},
            {"Null boolean", {{And, "LZ", Op::NotEqual, "True"}}, {1, 3}},
            {"Null integer, text operator", {{And, "F3", Op::NotContains, "7"}}, {1, 2, 3, 5}},
            {"Null text reads as empty", {{And, "XM", Op::NotContains, "五"}}, {1, 2, 4, 5}},
            {"integer from text", {{And, "F3", Op::Equal, "abc"}}, {}},
            {"integer with a fraction", {{And, "F3", Op::Equal, "1.5"}}, {}},
            {"number from text", {{And, "JBGZ", Op::Greater, "x1"}}, {}},
            {"date from text", {{And, "CSRQ", Op::Equal, "2024-13-45"}}, {}},
            {"boolean from text", {{And, "LZ", Op::Equal, "maybe"}}, {}},
            {"empty value for a number", {{And, "F3", Op::Equal, ""}}, {}},
            {"no such field", {{And, "NOPE", Op::Equal, "1"}}, {}},
            {"unreadable or readable",
             {{And, "F3", Op::Equal, "abc"}, {Or, "XM", Op::Equal, "李四"}},
             {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Ids ids;
        EXPECT_NO_THROW(ids = filterBy(c.conditions));
        EXPECT_EQ(ids, c.expected);
    }
}

TEST_F(KingFilterTest, LinesCombineStrictlyLeftToRight)
{
    struct Case
    {
        const char *what;
        std::vector<FilterCondition> conditions;
        Ids expected;
    };
    // Each line joins the result so far with its own link, with no precedence. Trace of "no
    // precedence": row 1 passes F3 = 5, then fails the And on LZ, because its LZ is false; row 2
    // fails the first line, passes the Or on 100 and then the And on LZ. That leaves only row 2,
    // where and-before-or would also keep row 1.
    const Case cases[] = {
            // ((张三 or 李四) and F3 = 100): 张三 alone does not settle an and that follows.
            {"or then and",
             {{And, "XM", Op::Equal, "张三"},
              {Or, "XM", Op::Equal, "李四"},
              {And, "F3", Op::Equal, "100"}},
             {2}},
            // ((nobody and …) or 王五): a false and does not settle an or that follows.
            {"and then or",
             {{And, "XM", Op::Equal, "无名"},
              {And, "F3", Op::Equal, "5"},
              {Or, "XM", Op::Equal, "王五"}},
             {3}},
            {"no precedence of and over or",
             {{And, "F3", Op::Equal, "5"},
              {Or, "F3", Op::Equal, "100"},
              {And, "LZ", Op::Equal, "True"}},
             {2}},
            {"the first line's link is ignored", {{Or, "F3", Op::Equal, "5"}}, {1}},
            {"and narrows", {{And, "LZ", Op::Equal, "True"}, {And, "F3", Op::Greater, "150"}}, {5}},
            {"or widens", {{And, "F3", Op::Equal, "5"}, {Or, "F3", Op::Equal, "200"}}, {1, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filterBy(c.conditions), c.expected);
    }
}

TEST_F(KingFilterTest, ConfirmedConditionsFilterAndAreOfferedAgainPerWindowAndDataSet)
{
    // Each line after the first shows its link word, and every line's text ends in " ;". Trace
    // after Ok: LZ True and F3 > 150 keeps row 5 (200), and the Or on "a;b" adds row 1, giving {1,
    // 5}.
    EXPECT_TRUE(runFilter([&](TKingFilter &form) {
        EXPECT_TRUE(form.lines().empty());
        define(form, "离职", "等于", "True");
        click(form, "btNew");
        define(form, "件数", "大于", "150", And);
        click(form, "btNew");
        define(form, "备注", "等于", "a;b", Or);
        click(form, "btNew");
        EXPECT_EQ(
                linesOf(child<QListWidget>(form, "lbFilter")),
                QStringList({"离职 等于 True ;", "并且 件数 大于 150 ;", "或者 备注 等于 a;b ;"}));
        EXPECT_EQ(child<QListWidget>(form, "lbFilter").currentRow(), 2);
        click(form, "btOk");
    }));
    EXPECT_TRUE(m_ds->filtered());
    EXPECT_EQ(shown(*m_ds), (Ids{1, 5}));
    const std::vector<FilterCondition> stored
            = FilterConditionStore::Global().conditions("frmYgList.Yg");
    ASSERT_EQ(stored.size(), 3u);
    // The semicolon inside the value survives storage rather than splitting the line.
    EXPECT_EQ(stored[2], (FilterCondition{Or, "BZ", Op::Equal, "a;b"})) << "kept whole";

    // The same window, closed and opened again, is offered its conditions; cancelling keeps
    // the filter in force.
    m_grid->setParent(nullptr);
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName("frmYgList");
    EXPECT_FALSE(runFilter([&](TKingFilter &form) {
        EXPECT_EQ(form.lines(), stored);
        // Clearing the lines and then cancelling changes neither the filter in force nor the
        // stored list.
        click(form, "btClear");
        click(form, "btCancel");
    }));
    EXPECT_EQ(shown(*m_ds), (Ids{1, 5}));
    EXPECT_EQ(FilterConditionStore::Global().conditions("frmYgList.Yg"), stored);

    // Another window over the same dataset, and the same window over another dataset, start
    // with no conditions.
    QWidget other;
    // A different window name gives a different key, as does the second dataset's name below.
    other.setObjectName("frmOther");
    runFilter([&](TKingFilter &form) { EXPECT_TRUE(form.lines().empty()); }, &other);
    auto second = makeDataSet("Yg2");
    second->open();
    // Pointing the grid's source at the second dataset makes the dialog work on it; the first is
    // restored afterwards.
    m_source->setDataSet(second.get());
    runFilter([&](TKingFilter &form) { EXPECT_TRUE(form.lines().empty()); });
    EXPECT_FALSE(second->filtered());
    m_source->setDataSet(m_ds.get());

    // Confirming an empty list (and declining to add the condition being defined) removes the
    // filter and stores the empty list.
    EXPECT_TRUE(runFilter([&](TKingFilter &form) {
        click(form, "btClear");
        // The answer is queued before Ok, because Ok with no lines asks whether to add the
        // condition left in the editors.
        m_messages->answer(MessageAnswer::No);
        click(form, "btOk");
    }));
    EXPECT_FALSE(m_ds->filtered());
    EXPECT_EQ(shown(*m_ds), (Ids{1, 2, 3, 4, 5}));
    EXPECT_TRUE(FilterConditionStore::Global().conditions("frmYgList.Yg").empty());
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{"是否将定义的条件添加至列表？"});
}

TEST_F(KingFilterTest, OkOnAnEmptyListOffersToAddTheConditionBeingDefined)
{
    EXPECT_TRUE(runFilter([&](TKingFilter &form) {
        define(form, "姓名", "包含", "四");
        m_messages->answer(MessageAnswer::Yes);
        click(form, "btOk");
    }));
    ASSERT_EQ(m_messages->shown().size(), 1u);
    EXPECT_EQ(m_messages->shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(m_messages->shown()[0].icon, MessageIcon::Question);
    // Answering Yes adds the condition and applies it: only 李四 (row 2) contains 四.
    EXPECT_EQ(shown(*m_ds), (Ids{2}));

    // An unreadable condition is refused and the dialog stays open.
    bool open = false;
    runFilter([&](TKingFilter &form) {
        click(form, "btClear");
        // 十 is not a readable integer, so the condition is refused and the dialog stays open. The
        // visibility is captured inside the action, while the dialog is still shown.
        define(form, "件数", "等于", "十");
        m_messages->answer(MessageAnswer::Yes);
        click(form, "btOk");
        open = form.isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(shown(*m_ds), (Ids{2})) << "the earlier filter stays";
}

TEST_F(KingFilterTest, UnreadableValuesAreRefusedWhenAddedOrReplaced)
{
    struct Case
    {
        QString field, op, value;
        QString message; // empty: accepted
    };
    const Case cases[] = {
            {"件数", "等于", "abc", "“abc”不是有效的整数，请重新输入条件值！"},
            {"件数", "大于", "1.5", "“1.5”不是有效的整数，请重新输入条件值！"},
            {"件数", "大于", "", "“”不是有效的整数，请重新输入条件值！"},
            {"件数", "大于", "1,050", ""},
            {"工资", "小于", "12元", "“12元”不是有效的数值，请重新输入条件值！"},
            {"工资", "小于", "1,234.50", ""},
            {"生日", "等于", "2024-13-45",
             "“2024-13-45”不是有效的日期，请按 2024-05-01 的格式输入条件值！"},
            {"生日", "等于", "2024-2-29", ""},
            {"毕业", "大于", "昨天",
             "“昨天”不是有效的日期时间，请按 2024-05-01 08:30 的格式输入条件值！"},
            {"离职", "等于", "maybe",
             "“maybe”不是有效的逻辑值（True、False、是、否），请重新输入条件值！"},
            {"离职", "不等于", "FALSE", ""},
            {"姓名", "大于", "任何文字", ""},
    };
    runFilter([&](TKingFilter &form) {
        define(form, "姓名", "等于", "张三");
        click(form, "btNew");
        const auto first = form.lines();
        ASSERT_EQ(first.size(), 1u);
        for (const Case &c : cases) {
            SCOPED_TRACE((c.field + " " + c.value).toStdString());
            for (const char *button : {"btNew", "btReplace"}) {
                m_messages = nullptr;
                m_messages = std::make_unique<MessageScript>();
                form.setLines(first);
                child<QListWidget>(form, "lbFilter").setCurrentRow(0);
                define(form, c.field, c.op, c.value);
                click(form, button);
                if (c.message.isEmpty()) {
                    EXPECT_TRUE(m_messages->shown().empty());
                    EXPECT_EQ(form.lines().size(), button == std::string("btNew") ? 2u : 1u);
                    EXPECT_EQ(form.lines().back().value, c.value.toStdString());
                } else {
                    EXPECT_EQ(m_messages->texts(), std::vector<QString>{c.message});
                    EXPECT_EQ(m_messages->shown()[0].icon, MessageIcon::Warning);
                    EXPECT_EQ(form.lines(), first) << button << " changed nothing";
                }
            }
        }
    });
}

TEST_F(KingFilterTest, LinesAreDeletedReplacedInPlaceClearedAndLoadedBack)
{
    runFilter([&](TKingFilter &form) {
        auto &list = child<QListWidget>(form, "lbFilter");
        define(form, "姓名", "等于", "张三");
        click(form, "btNew");
        define(form, "件数", "大于", "5", Or);
        click(form, "btNew");
        define(form, "备注", "包含", "b", And);
        click(form, "btNew");

        // Double-click loads a line back into the editors.
        QListWidgetItem *second = list.item(1);
        // A double-click loads every part of the line back into the editors, the link included.
        emit list.itemDoubleClicked(second);
        EXPECT_EQ(child<QComboBox>(form, "cbLink").currentText(), "或者");
        EXPECT_EQ(child<QComboBox>(form, "cbFields").currentText(), "件数");
        EXPECT_EQ(child<QComboBox>(form, "cbConditions").currentText(), "大于");
        EXPECT_EQ(child<QComboBox>(form, "cbValue").currentText(), "5");

        // Replacing keeps the line where it is: its place decides what the list means.
        list.setCurrentRow(1);
        child<QComboBox>(form, "cbValue").setEditText("150");
        click(form, "btReplace");
        EXPECT_EQ(linesOf(list),
                  QStringList({"姓名 等于 张三 ;", "或者 件数 大于 150 ;", "并且 备注 包含 b ;"}));
        EXPECT_EQ(list.currentRow(), 1);

        // Deleting the first line drops the link word of the new first line; the last line is
        // selected.
        list.setCurrentRow(0);
        click(form, "btDel");
        EXPECT_EQ(linesOf(list), QStringList({"件数 大于 150 ;", "并且 备注 包含 b ;"}));
        EXPECT_EQ(list.currentRow(), 1);
        click(form, "btClear");
        EXPECT_EQ(list.count(), 0);
        EXPECT_TRUE(form.lines().empty());
        // Deleting from an empty list neither fails nor shows a message.
        click(form, "btDel"); // nothing left: nothing happens
        EXPECT_TRUE(m_messages->shown().empty());
        click(form, "btCancel");
    });
}

TEST_F(KingFilterTest, ValueListCollectsEveryHeldValueAndPutsRowFilterAndDisplayBack)
{
    // Rows 2, 3 and 5 shown (F3 >= 100); the current row is the second shown.
    filterBy({{And, "F3", Op::GreaterOrEqual, "100"}});
    m_ds->close();
    // Reopening leaves only the first packet loaded; next moves to the second shown row, which the
    // checks below must find unchanged.
    m_ds->open();
    ASSERT_EQ(m_ds->loadedRecordCount(), 2) << "one packet held before the dialog";
    m_ds->next();
    const int recNo = m_ds->recNo();
    const std::string current = m_ds->fieldByName("BH").asString();
    int scrolls = 0, changes = 0;
    m_ds->events().afterScroll = [&](ClientDataSet &) { ++scrolls; };
    QObject::connect(m_source.get(), &DataSource::dataSetChanged, [&] { ++changes; });

    runFilter([&](TKingFilter &form) {
        auto &fields = child<QComboBox>(form, "cbFields");
        auto &values = child<QComboBox>(form, "cbValue");
        struct Case
        {
            QString field;
            QStringList values;
        };
        const Case cases[] = {
                {"姓名", {"张三", "李四", "王五", "Abc"}},
                {"件数", {"5", "100", "1,050", "200"}},
                {"生日", {"1990-01-15", "1985-06-30", "2000-12-31"}},
                {"离职", {"True", "False"}},
                {"备注", {"a;b", "abc", "xabcx", "ABC"}},
                {"照片", {}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.field.toStdString());
            fields.setCurrentIndex(fields.findText(c.field));
            EXPECT_EQ(itemsOf(values), c.values);
            EXPECT_EQ(values.currentText(), "");
            EXPECT_EQ(m_ds->recNo(), recNo);
            EXPECT_EQ(m_ds->fieldByName("BH").asString(), current);
            EXPECT_TRUE(m_ds->filtered());
            EXPECT_FALSE(m_ds->controlsDisabled());
        }
        EXPECT_EQ(scrolls, 0);
        EXPECT_TRUE(m_ds->allFetched()) << "the packets left were read for the list";
        EXPECT_EQ(shown(*m_ds), (Ids{2, 3, 5}));

        // Out of time after the first row: the list holds what was read by then.
        form.setValueListBudget(0);
        fields.setCurrentIndex(fields.findText("姓名"));
        EXPECT_EQ(itemsOf(values), QStringList({"张三"}));
        click(form, "btCancel");
    });
    // The data source reported a change at least once after the packets read for the list.
    EXPECT_GE(changes, 1) << "the display caught up after reading packets";
}

TEST_F(KingFilterTest, FilterOutlivesTheDialogTheComponentAndTheWindow)
{
    // The installed filter reads the store slot when it tests a record, so it still works after
    // the dialog and the window are gone. Conditions later stored under the same key take effect
    // on the next refilter.
    runFilter([&](TKingFilter &form) {
        define(form, "件数", "大于", "100");
        click(form, "btNew");
        click(form, "btOk");
    });
    m_grid->setParent(nullptr);
    m_window.reset(); // the window that owned the filter is gone
    // Rows read after the dialog and the window are gone are filtered too.
    m_ds->close();
    m_ds->open();
    EXPECT_EQ(shown(*m_ds), (Ids{3, 5}));
    m_ds->setFiltered(false);
    m_ds->setFiltered(true);
    EXPECT_EQ(shown(*m_ds), (Ids{3, 5}));

    // New conditions confirmed for the same window and dataset reach the filter in force.
    FilterConditionStore::Global().setConditions("frmYgList.Yg", {{And, "F3", Op::Less, "100"}});
    m_ds->setFiltered(false);
    m_ds->setFiltered(true);
    EXPECT_EQ(shown(*m_ds), (Ids{1}));

    // A component whose dataset is destroyed forgets it.
    TKingFilterDialog filter;
    auto doomed = makeDataSet("Doomed");
    // After its dataset is destroyed, the component reports no dataset, and showing the filter
    // then throws Error.
    filter.SetDataSet(doomed.get());
    doomed.reset();
    EXPECT_EQ(filter.DataSet(), nullptr);
    EXPECT_THROW(filter.ShowFilter(), Error);
}

TEST_F(KingFilterTest, FilterFollowsTheFieldsWhenTheDataSetIsOpenedOnOtherColumns)
{
    // Lines name fields, not column positions, so reordering columns changes nothing. A line whose
    // field is gone fails on every row, while an Or line on a field still present can still
    // accept. Reopening on other columns never throws.
    ASSERT_EQ(filterBy({{And, "XM", Op::Equal, "李四"}, {Or, "F3", Op::Greater, "1000"}}),
              (Ids{2, 3}));
    struct Case
    {
        const char *query;
        Ids expected;
    };
    const Case cases[] = {
            {"select XM,F3,ID from YG order by ID", {2, 3}}, // the fields moved
            {"select ID,XM from YG order by ID", {2}},       // F3 is gone: that line fails
            {"select ID,BH from YG order by ID", {}},        // both are gone
            {"select ID,XM,BH,F3 from YG order by ID", {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        m_ds->close();
        m_ds->setCommandText(c.query);
        EXPECT_NO_THROW(m_ds->open());
        EXPECT_EQ(shown(*m_ds), c.expected);
    }
}

TEST_F(KingFilterTest, BindingAnotherDataSetGivesTheFirstItsOwnFilterBack)
{
    // The dataset's own handler keeps IDs 1 and 2; while the component is bound, its conditions
    // replace it.
    m_ds->events().onFilterRecord
            = [](ClientDataSet &ds) { return ds.fieldByName("ID").asInteger() <= 2; };
    m_ds->setFiltered(true);
    ASSERT_EQ(shown(*m_ds), (Ids{1, 2}));
    TKingFilterDialog filter(m_window.get());
    filter.SetDataSet(m_ds.get());
    filter.SetDBGridEH(m_grid.get());
    {
        ModalFormScript script([&](QDialog &form) {
            define(form, "件数", "大于", "100");
            click(form, "btNew");
            click(form, "btOk");
        });
        ASSERT_TRUE(filter.ShowFilter());
    }
    EXPECT_EQ(shown(*m_ds), (Ids{3, 5}));
    EXPECT_TRUE(filter.FilterRecord(*m_ds)) << "the record test sees the stored conditions";

    auto other = makeDataSet("Other");
    // Binding the component to another dataset puts the first dataset's own handler back and
    // leaves it filtered.
    filter.SetDataSet(other.get());
    EXPECT_TRUE(m_ds->filtered());
    EXPECT_EQ(shown(*m_ds), (Ids{1, 2})) << "its own handler is back";
}

TEST_F(KingFilterTest, OnlyBuildingKeepsTheConditionsButLeavesTheFilteringAlone)
{
    TKingFilterDialog filter(m_window.get());
    filter.SetDataSet(m_ds.get());
    filter.SetDBGridEH(m_grid.get());
    // With this option Ok keeps the conditions on the component but leaves the dataset's filtering
    // off. The handler is still installed, so filtering later applies them; Title becomes the
    // dialog's window title.
    filter.Options = TKingFilterDialogOption::dfdOnlyBuildFilter;
    filter.Title = "员工过滤";
    ModalFormScript script([&](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), "员工过滤");
        define(form, "件数", "等于", "5");
        click(form, "btNew");
        click(form, "btOk");
    });
    ASSERT_TRUE(filter.ShowFilter());
    EXPECT_FALSE(m_ds->filtered());
    EXPECT_EQ(shown(*m_ds), (Ids{1, 2, 3, 4, 5}));
    EXPECT_EQ(filter.conditions(), (std::vector<FilterCondition>{{And, "F3", Op::Equal, "5"}}));
    m_ds->setFiltered(true);
    EXPECT_EQ(shown(*m_ds), (Ids{1})) << "the conditions apply once the window filters";
}

TEST_F(KingFilterTest, NoDataSetIsAnError)
{
    // Without a dataset, ShowFilter throws Error with its message and the dialog is never shown.
    // Execute over a grid that has no data source throws too.
    TKingFilterDialog filter(m_window.get());
    filter.SetDBGridEH(m_grid.get());
    ModalFormScript script([](QDialog &) { FAIL() << "no dialog without a dataset"; });
    try {
        filter.ShowFilter();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_STREQ(e.what(), "未设置数据集!");
    }
    DbGrid bare;
    EXPECT_THROW(TKingFilterDialog::Execute(*m_window, bare), Error);
}

} // namespace
