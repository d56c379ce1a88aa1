/*
 * Tests the multi-select picker and the group button that opens it, against a real server seeded
 * with a fixed set of user groups. Plain tests build the picker directly and drive its check list
 * and buttons through helpers that find children by object name. Fixture tests click the group
 * button through the look-up handler, whose modal picker is worked by a scripted callback. SetUp
 * seeds the groups and one user row, binds the button to that row's gName, and points the
 * handler's result dataset at the user dataset, so a confirmed choice lands in gID and gName.
 */
#include "client/forms/MultiSelectFrm.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/forms/TProcAllButtonObj.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/forms/LookupFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace ko;
using namespace ko::client;

namespace {

// The title the picker takes for the GROUP kind; the empty-choice message also uses it as its
// text.
const QString GroupCaption = "请选择用户组";

QListWidget &list(QDialog &form)
{
    // Looked up by object name on each call. ASSERT macros only work in void functions, so a
    // missing list throws instead.
    auto *l = form.findChild<QListWidget *>("CheckListBoxItem");
    if (!l)
        throw std::runtime_error("no check list");
    return *l;
}

QStringList texts(QDialog &form)
{
    QStringList out;
    for (int i = 0; i < list(form).count(); ++i)
        out << list(form).item(i)->text();
    return out;
}

/// The texts of the checked entries.
QStringList checked(QDialog &form)
{
    QStringList out;
    for (int i = 0; i < list(form).count(); ++i)
        if (list(form).item(i)->checkState() == Qt::Checked)
            out << list(form).item(i)->text();
    return out;
}

/// Checks or unchecks the entry with the text, as a click on its box does.
void check(QDialog &form, const QString &text, bool on = true)
{
    const auto found = list(form).findItems(text, Qt::MatchExactly);
    // Inside this void helper a failed ASSERT returns only from the helper, not from the calling
    // test.
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    found[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void click(QDialog &form, const char *button)
{
    auto *b = form.findChild<QPushButton *>(button);
    ASSERT_NE(b, nullptr) << button;
    // A real mouse click, so the button's clicked handling runs as it would for a user.
    QTest::mouseClick(b, Qt::LeftButton);
}

/// User groups 1, 3, 5, 7 (a name with parentheses) and 8 (one with a quote), and user 10 in
/// the data module's user dataset, with a group button bound to its group names.
class MultiSelectFrmTest : public test::LookupFixture
{
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        // Emptying the table leaves exactly these five groups, which the list expectations depend
        // on. Group 5 is inserted before 3, yet the picker lists them by ID.
        exec("delete from AppUserGroup");
        exec("insert into AppUserGroup(ID,gName,bmid) values(1,'系统管理组',1)");
        exec("insert into AppUserGroup(ID,gName,bmid) values(5,'技术组',1)");
        exec("insert into AppUserGroup(ID,gName,bmid) values(3,'销售组',1)");
        exec("insert into AppUserGroup(ID,gName,bmid) values(7,'销售(北京)',1)");
        // The doubled quote is SQL escaping; the stored name is O'Neil组.
        exec("insert into AppUserGroup(ID,gName,bmid) values(8,'O''Neil组',1)");
        // gID and gName start empty, so an unchanged row is easy to tell from a written one.
        exec("insert into AppUser(ID,uCode,uName,gID,gName) values(10,'U10','用户十','','')");
        // Only user 10 is loaded, so the dataset's current row is that user.
        users().setCommandText("select * from AppUser where ID=10");
        users().open();
        m_source = std::make_unique<DataSource>(&users());
        m_button = std::make_unique<DbButtonEdit>();
        // The handler chooses what to open by this object name.
        m_button->setObjectName("RzDBButtonEdit_Group");
        m_button->bind(m_source.get(), "gName");
        m_button->setControlReadOnly(true);
        // Set after LookupFixture::SetUp has cleared the handler; TearDown clears it again before
        // the dataset goes away.
        TProcAllButtonObj::instance().ResultDataSet = &users();
    }

    void TearDown() override
    {
        // The button and its source go first, because they refer to a dataset owned by the data
        // module that the base tear-down releases.
        m_button.reset();
        m_source.reset();
        LookupFixture::TearDown();
    }

    ClientDataSet &users() const { return m_data->dataSet("AppUser"); }
    std::string field(const char *name) const { return users().fieldByName(name).asString(); }

    /// Clicks the group button; `act` works in the picker, which is cancelled if left open.
    void clickGroupButton(const std::function<void(QDialog &)> &act)
    {
        // Cleared on each click, so an empty list means this click opened no picker.
        m_shown.clear();
        // Recorded as they open, so that a click that throws still says what it showed.
        ModalFormScript script([this, act](QDialog &form) {
            m_shown.push_back(form.objectName());
            act(form);
        });
        // The picker runs modally inside this call, and the script's callback handles it before
        // ButtonClick returns. An exception from the handler reaches the test.
        TProcAllButtonObj::instance().ButtonClick(*m_button);
    }

    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DbButtonEdit> m_button;
    std::vector<QString> m_shown;
};

TEST_F(MultiSelectFrmTest, PickerListsTheGroupsUnderAllAndChecksThePreselection)
{
    TMultiSelectFrm form;
    EXPECT_EQ(form.objectName(), "MultiSelectFrm");
    EXPECT_EQ(form.windowTitle(), "多选");
    EXPECT_EQ(texts(form), QStringList({"所有(0)"}));
    EXPECT_EQ(form.findChild<QPushButton *>("btnOk")->text(), "确定(&O)");
    EXPECT_EQ(form.findChild<QPushButton *>("btnCancel")->text(), "退出(&C)");

    // SetSelectKind reads this to choose the checked entries, then empties it.
    form.SelectedIDs = "(3,5)";
    form.SetSelectKind("group");
    EXPECT_EQ(form.SelectKind, "GROUP");
    EXPECT_EQ(form.windowTitle(), GroupCaption);
    EXPECT_EQ(form.SelectedIDs, "") << "the preselection is used up";
    // Entries read name(ID), with the fixed All entry and its ID 0 first. A name that has
    // parentheses of its own keeps them before its ID.
    EXPECT_EQ(texts(form), QStringList({"所有(0)", "系统管理组(1)", "销售组(3)", "技术组(5)",
                                        "销售(北京)(7)", "O'Neil组(8)"}));
    EXPECT_EQ(checked(form), QStringList({"销售组(3)", "技术组(5)"}));
    EXPECT_FALSE(form.SelectOk);

    // Listing the kind again starts the list afresh.
    form.SelectedIDs = "(7)";
    // The kind is accepted in either case. A second call rebuilds the list rather than appending
    // to it, so there are still six entries and only the new preselection is checked.
    form.SetSelectKind("GROUP");
    EXPECT_EQ(texts(form).size(), 6);
    EXPECT_EQ(checked(form), QStringList({"销售(北京)(7)"}));
}

TEST_F(MultiSelectFrmTest, AllAndSingleEntriesExcludeEachOther)
{
    TMultiSelectFrm form;
    form.SelectedIDs = "(3,5)";
    form.SetSelectKind("GROUP");
    // Checking All clears the single entries; checking a single entry clears All; single entries
    // combine freely.
    check(form, "所有(0)");
    EXPECT_EQ(checked(form), QStringList({"所有(0)"}));
    check(form, "技术组(5)");
    EXPECT_EQ(checked(form), QStringList({"技术组(5)"}));
    check(form, "销售组(3)");
    EXPECT_EQ(checked(form), QStringList({"销售组(3)", "技术组(5)"}));
    check(form, "销售组(3)", false);
    EXPECT_EQ(checked(form), QStringList({"技术组(5)"}));
}

TEST_F(MultiSelectFrmTest, OkRefusesAllAndAnEmptyChoiceAndKeepsThePickerOpen)
{
    TMultiSelectFrm form;
    form.SetSelectKind("GROUP");
    // Shown so that isVisible tells whether OK closed the form.
    form.show();
    check(form, "所有(0)");
    click(form, "btnOk");
    EXPECT_TRUE(form.isVisible());
    check(form, "所有(0)", false);
    click(form, "btnOk");
    // Both refusals come as one-button message boxes answered by the fixture's script. The empty
    // choice uses the group caption as its text, under a generic caption.
    ASSERT_EQ(m_messages->shown().size(), 2u);
    EXPECT_EQ(m_messages->shown()[0].text, "不能选择【所有(0)】");
    EXPECT_EQ(m_messages->shown()[0].caption, GroupCaption);
    EXPECT_EQ(m_messages->shown()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(m_messages->shown()[1].text, GroupCaption) << "nothing checked";
    EXPECT_EQ(m_messages->shown()[1].caption, "信息");
    EXPECT_EQ(m_messages->shown()[1].buttons, MessageButtons::Ok);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.SelectOk);
    EXPECT_EQ(form.SelectedIDs, "");

    check(form, "销售(北京)(7)");
    check(form, "销售组(3)");
    // The entries were checked as 7 then 3, yet the result follows list order: IDs (3,7) and names
    // 销售组,销售(北京).
    click(form, "btnOk");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.SelectOk);
    EXPECT_EQ(form.SelectedIDs, "(3,7)") << "in list order, with the group's own ID";
    EXPECT_EQ(form.SelectedNames, "销售组,销售(北京)");
}

TEST_F(MultiSelectFrmTest, OtherKindsListOnlyAllAndMayChooseIt)
{
    TMultiSelectFrm form;
    form.SelectedIDs = "(0)";
    // Other kinds query nothing and keep the default title. All is their only entry, and OK
    // accepts it here without a message, giving IDs (0) and the name without its (0) suffix.
    form.SetSelectKind("dept");
    EXPECT_EQ(form.SelectKind, "DEPT");
    EXPECT_EQ(form.windowTitle(), "多选");
    EXPECT_EQ(texts(form), QStringList({"所有(0)"}));
    form.show();
    check(form, "所有(0)");
    click(form, "btnOk");
    EXPECT_TRUE(m_messages->shown().empty());
    EXPECT_EQ(form.SelectedIDs, "(0)");
    EXPECT_EQ(form.SelectedNames, "所有");
}

TEST(MultiSelectFrmIdsTest, OnlyIntegersAreTakenFromAnIdList)
{
    struct Case
    {
        const char *ids;
        std::vector<int> parsed;
    };
    // Integers are taken from a list with or without parentheses; blanks and empty items are
    // skipped. A non-numeric item is dropped by itself, so (3,x,5) gives 3 and 5. Any text after
    // the closing parenthesis rejects the whole list, and a number beyond int range is dropped.
    const Case cases[] = {
            {"(3,5)", {3, 5}},
            {" ( 3 , 5 ) ", {3, 5}},
            {"3,5", {3, 5}},
            {"(12)", {12}},
            {"", {}},
            {"()", {}},
            {"(,,4,)", {4}},
            {"(3,x,5)", {3, 5}},
            {"(1) or 1=1", {}},
            {"(1);delete from AppUser", {}},
            {"(-2,99999999999)", {-2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ids);
        EXPECT_EQ(TMultiSelectFrm::parseIds(c.ids), c.parsed);
    }
}

TEST_F(MultiSelectFrmTest, GroupButtonStoresTheChosenGroupsAndPreselectsThemNextTime)
{
    // No hint on the first click, so nothing is preselected. Checking 5 then 3 still stores them
    // in list order.
    clickGroupButton([](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), GroupCaption);
        EXPECT_EQ(checked(form), QStringList());
        check(form, "技术组(5)");
        check(form, "销售组(3)");
        click(form, "btnOk");
    });
    EXPECT_EQ(m_shown, std::vector<QString>({"MultiSelectFrm"}));
    // The dataset goes into Edit with the IDs in gID and the names in gName. The button's hint
    // keeps the IDs for the next preselection.
    EXPECT_EQ(users().state(), DataSetState::Edit);
    EXPECT_EQ(field("gID"), "(3,5)");
    EXPECT_EQ(field("gName"), "销售组,技术组");
    EXPECT_EQ(m_button->text(), "销售组,技术组");
    EXPECT_EQ(FormHint(m_button.get()), "(3,5)");

    // Opened again, the picker checks them; confirming unchanged gives the same choice.
    clickGroupButton([](QDialog &form) {
        EXPECT_EQ(checked(form), QStringList({"销售组(3)", "技术组(5)"}));
        click(form, "btnOk");
    });
    EXPECT_EQ(field("gID"), "(3,5)");
    EXPECT_EQ(field("gName"), "销售组,技术组");

    // Posting and applying sends the row to the server, and the query confirms the stored text.
    users().post();
    ASSERT_EQ(users().applyUpdates(0), 0);
    const auto stored = query("select gID, gName from AppUser where ID=10");
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][0].toText(), "(3,5)");
    EXPECT_EQ(stored.rows[0][1].toText(), "销售组,技术组");
}

TEST_F(MultiSelectFrmTest, NamesWithParenthesesAndQuotesKeepTheirGroupsIds)
{
    // The hint alone sets the preselection. Group 7's parentheses and group 8's quote must not
    // disturb the IDs, which come out as (7,8).
    SetFormHint(m_button.get(), "(8)");
    clickGroupButton([](QDialog &form) {
        EXPECT_EQ(checked(form), QStringList({"O'Neil组(8)"}));
        check(form, "销售(北京)(7)");
        click(form, "btnOk");
    });
    EXPECT_EQ(field("gID"), "(7,8)");
    EXPECT_EQ(field("gName"), "销售(北京),O'Neil组");
    users().post();
    ASSERT_EQ(users().applyUpdates(0), 0);
    const auto stored = query("select gID, gName from AppUser where ID=10");
    EXPECT_EQ(stored.rows.at(0)[0].toText(), "(7,8)");
    EXPECT_EQ(stored.rows.at(0)[1].toText(), "销售(北京),O'Neil组");
}

TEST_F(MultiSelectFrmTest, CancelChangesNothingAndOtherButtonsOpenNothing)
{
    SetFormHint(m_button.get(), "(3)");
    // Cancel leaves the dataset in Browse, gID empty and the hint unchanged, even though an entry
    // was checked.
    clickGroupButton([](QDialog &form) {
        check(form, "技术组(5)");
        click(form, "btnCancel");
    });
    EXPECT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(users().state(), DataSetState::Browse);
    EXPECT_EQ(field("gID"), "");
    EXPECT_EQ(FormHint(m_button.get()), "(3)");

    // The name is compared without regard to case; any other name opens nothing.
    struct Case
    {
        const char *name;
        bool opens;
    };
    for (const Case &c : {Case{"rzdbbuttonedit_GROUP", true}, Case{"RzDBButtonEdit_Dept", false},
                          Case{"RzDBButtonEdit_Group1", false}}) {
        SCOPED_TRACE(c.name);
        m_button->setObjectName(c.name);
        // Each case cancels if a picker opens; m_shown tells whether one did.
        clickGroupButton([](QDialog &form) { click(form, "btnCancel"); });
        EXPECT_EQ(m_shown.size(), c.opens ? 1u : 0u);
    }
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(MultiSelectFrmTest, WithoutAResultDatasetOnlyTheButtonTakesTheChoice)
{
    // With no result dataset and an unbound button, the choice reaches only the button's text and
    // hint, and the user row stays in Browse.
    TProcAllButtonObj::instance().ResultDataSet = nullptr;
    m_button->bind(nullptr, "");
    clickGroupButton([](QDialog &form) {
        check(form, "销售组(3)");
        click(form, "btnOk");
    });
    EXPECT_EQ(m_button->text(), "销售组");
    EXPECT_EQ(FormHint(m_button.get()), "(3)");
    EXPECT_EQ(users().state(), DataSetState::Browse);
}

TEST_F(MultiSelectFrmTest, NamesTooLongForTheFieldLeaveTheRowAsItWas)
{
    // Fifteen names of twenty characters overflow the user's 255.
    std::string longName;
    // Eighteen 组 plus a two-digit ID make twenty characters per name. Fifteen such names joined by
    // fourteen commas are 314 characters, past the 255 of gName.
    for (int i = 0; i < 18; ++i)
        longName += "组";
    for (int id = 20; id < 35; ++id)
        exec("insert into AppUserGroup(ID,gName,bmid) values(" + std::to_string(id) + ",'"
             + longName + std::to_string(id) + "',1)");
    EXPECT_THROW(clickGroupButton([](QDialog &form) {
                     // Starting at 1 skips All and checks all twenty groups, the five from the
                     // fixture included.
                     for (int i = 1; i < list(form).count(); ++i)
                         list(form).item(i)->setCheckState(Qt::Checked);
                     click(form, "btnOk");
                 }),
                 Error);
    EXPECT_EQ(field("gID"), "");
    EXPECT_EQ(field("gName"), "");
    EXPECT_EQ(m_button->text(), "");
    EXPECT_EQ(FormHint(m_button.get()), "");
}

TEST_F(MultiSelectFrmTest, AFailedGroupQueryOpensNothingAndChangesNothing)
{
    m_data->disconnectAll(); // the group query cannot run
    SetFormHint(m_button.get(), "(3)");
    // The Error propagates before any picker opens. The row and hint stay as they were, and the
    // dataset returned by Tmp() is left closed.
    EXPECT_THROW(clickGroupButton([](QDialog &form) { click(form, "btnOk"); }), Error);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(users().state(), DataSetState::Browse);
    EXPECT_EQ(FormHint(m_button.get()), "(3)");
    EXPECT_FALSE(m_data->Tmp().isOpen());
}

} // namespace
