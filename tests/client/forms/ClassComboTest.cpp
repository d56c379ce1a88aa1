/*
 * Tests how a database-bound combo box, whose drop-down is routed to the shared look-up handler,
 * fills its list from the list dataset according to the combo's object name. The fixture opens the
 * customer dataset on one row, binds the combo to its Laiy field and wires droppingDown to
 * ComboDropDown, so every showPopup in a test runs the fill. The cases check which codes refill
 * the list, that the bound field and the dataset state stay as they were, what happens with a
 * missing or failing list dataset, and that FillClassCombo reports whether it filled.
 */
#include "client/forms/ClassCombo.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/forms/TProcAllButtonObj.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/forms/LookupFixture.h"

#include <QStringList>

#include <memory>

using namespace ko;
using namespace ko::client;

namespace {

// Expected entries for the KHLY code, in the order the query returns them; whole lists are
// compared, so order matters.
const QStringList Sources = {"电话营销", "网络推广", "老客户介绍", "展会", "主动上门"};
// Expected entries for the DW code, also compared in order.
const QStringList Units = {"个", "件", "台", "套", "箱", "千克"};

// Collects the item texts in index order so whole lists can be compared with EXPECT_EQ; an empty
// combo gives an empty list.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

/// Customer 1 (source "朋友介绍", not in the list) in the data module's customer dataset, and a
/// combo box on its source that hands its drop-down to the look-up handler, as the edit windows
/// do.
class ClassComboTest : public test::LookupFixture
{
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        // Laiy holds a value that is in none of the expected lists, so the tests can tell whether
        // a refill keeps showing a text that is not among the items.
        exec("insert into KH(ID,BH,MC,Laiy) values(1,'K1','甲','朋友介绍')");
        m_data->Kh().setCommandText("select * from KH order by ID");
        m_data->Kh().open();
        m_source = std::make_unique<DataSource>(&m_data->Kh());
        m_combo = std::make_unique<DbComboBox>();
        m_combo->bind(m_source.get(), "Laiy");
        // The combo is also the context object, so the connection ends when the combo is reset in
        // TearDown.
        QObject::connect(m_combo.get(), &DbComboBox::droppingDown, m_combo.get(),
                         [this] { TProcAllButtonObj::instance().ComboDropDown(*m_combo); });
        // The handler is a shared instance, so its list dataset is set again for each test; one
        // test clears it.
        TProcAllButtonObj::instance().ListQueryDataSet = &m_data->Tmpf();
    }

    void TearDown() override
    {
        // Reset in the reverse order of creation, so the combo never outlives the source it is
        // bound to, and both go before the fixture closes the data module.
        m_combo.reset();
        m_source.reset();
        LookupFixture::TearDown();
    }

    // Opening the popup emits droppingDown and so runs the fill; hiding it at once leaves the next
    // step starting with the popup closed.
    void dropDown()
    {
        m_combo->showPopup();
        m_combo->hidePopup();
    }

    // Reads the field from the dataset, not from the combo, so the stored value can be told apart
    // from what is shown.
    std::string laiy() const { return m_data->Kh().fieldByName("Laiy").asString(); }

    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DbComboBox> m_combo;
};

TEST_F(ClassComboTest, DropDownFillsTheListAndLeavesTheFieldAlone)
{
    m_combo->setObjectName("KHLY");
    dropDown();
    EXPECT_EQ(itemsOf(*m_combo), Sources);
    EXPECT_EQ(m_combo->currentText(), "朋友介绍") << "a text not in the list stays shown";
    EXPECT_EQ(laiy(), "朋友介绍");
    EXPECT_EQ(m_data->Kh().state(), DataSetState::Browse) << "filling the list starts no edit";

    // While the row is being edited, the typed text survives a refill of the unit list too.
    m_data->Kh().edit();
    // The field is set in the dataset rather than typed, so the combo shows it only through its
    // binding when the unit list is refilled.
    m_data->Kh().fieldByName("Laiy").setAsString("展会");
    m_combo->setObjectName("DW");
    dropDown();
    EXPECT_EQ(itemsOf(*m_combo), Units);
    EXPECT_EQ(m_combo->currentText(), "展会");
    EXPECT_EQ(laiy(), "展会");
    EXPECT_EQ(m_data->Kh().state(), DataSetState::Edit);
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(ClassComboTest, ListsAreRefilledOnlyWhenShortOrForUnits)
{
    struct Case
    {
        const char *name;
        QStringList before, after;
    };
    const QStringList two = {"甲", "乙"};
    const QStringList five = {"一", "二", "三", "四", "五"};
    // Each case names the list code, seeds the items and gives the list expected after a
    // drop-down. Under a known code, fewer than two items are refilled and two are kept. DW is
    // refilled even with five. Names match case-sensitively, and an unknown or empty name leaves
    // the list as it was.
    const Case cases[] = {
            {"KHLY", {}, Sources},
            {"KHLY", {"甲"}, Sources},
            {"KHLY", two, two},  // loaded already
            {"DW", five, Units}, // units change while a window is open
            {"XYDJ", {}, {"优", "良", "中", "差"}},
            {"ZW", {"x"}, {"总经理", "部门经理", "主管", "职员"}},
            {"khly", {}, {}},         // codes are compared exactly
            {"Laiy", {"甲"}, {"甲"}}, // no code: left alone, however short
            {"", {}, {}},
    };
    for (const Case &c : cases) {
        // The seeded count goes into the trace because several cases share a code.
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.before.size()));
        m_combo->setObjectName(c.name);
        m_combo->replaceItems(c.before);
        dropDown();
        EXPECT_EQ(itemsOf(*m_combo), c.after);
        // In every case the field's out-of-list text stays shown.
        EXPECT_EQ(m_combo->currentText(), "朋友介绍");
    }
    EXPECT_EQ(laiy(), "朋友介绍");
    EXPECT_EQ(m_data->Kh().state(), DataSetState::Browse);
}

TEST_F(ClassComboTest, NothingIsQueriedWithoutAListDataset)
{
    // With no list dataset the drop-down does nothing: the empty combo stays empty and no message
    // is raised.
    TProcAllButtonObj::instance().ListQueryDataSet = nullptr;
    m_combo->setObjectName("KHLY");
    dropDown();
    EXPECT_EQ(m_combo->count(), 0);
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(ClassComboTest, AFailedQueryIsShownAndKeepsTheList)
{
    // Opening this dataset fails because it has no connection, so the handler's query fails.
    ClientDataSet unbound("Unbound"); // no connection: opening it fails
    TProcAllButtonObj::instance().ListQueryDataSet = &unbound;
    m_combo->setObjectName("KHLY");
    m_combo->replaceItems({"甲"});
    dropDown();
    EXPECT_EQ(itemsOf(*m_combo), QStringList({"甲"}));
    // ASSERT stops the test before shown()[0] is indexed if no message came.
    ASSERT_EQ(m_messages->shown().size(), 1u);
    EXPECT_EQ(m_messages->shown()[0].caption, "错误");
    EXPECT_EQ(laiy(), "朋友介绍");
}

TEST_F(ClassComboTest, FillClassComboSaysWhetherItFilled)
{
    m_combo->setObjectName("KHZT");
    // Called directly: true when it filled the empty combo, false on the second call because four
    // entries are more than the short-list limit.
    EXPECT_TRUE(FillClassCombo(*m_combo, m_data->Tmpf()));
    EXPECT_EQ(itemsOf(*m_combo), QStringList({"潜在客户", "意向客户", "成交客户", "流失客户"}));
    EXPECT_FALSE(FillClassCombo(*m_combo, m_data->Tmpf()));
    // An entry added meanwhile shows once the window loads the list again.
    exec("insert into Pub_Project(ItemType,TypeName,ParentCode,ZT) select 900,'休眠客户',ItemType,"
         "False from Pub_Project where TypeName='客户状态'");
    // Clearing the items makes the list short again, so the next call queries anew and picks up
    // the row inserted under the same parent, last at index 4.
    m_combo->replaceItems({});
    EXPECT_TRUE(FillClassCombo(*m_combo, m_data->Tmpf()));
    EXPECT_EQ(m_combo->count(), 5);
    EXPECT_EQ(m_combo->itemText(4), "休眠客户");
}

} // namespace
