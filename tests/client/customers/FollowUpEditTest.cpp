/*
 * Drives the customer window's follow-up tabs end to end through FollowUpEdit dialogs. Each test
 * opens the window, picks a customer by number and a tab, then presses the add or modify button or
 * double-clicks the grid. The modal dialog is scripted through ModalFormScript, and the test then
 * checks the follow-up dataset and the server rows by SQL. tabCases ties each tab index to its
 * caption, form name, table and server-dated columns, and several tests reuse it. Keys are typed
 * one by one, so the widgets' own input rules (maximum length, whole-number money) apply.
 * openWindow must run before goToCustomer and showTab.
 */
#include "client/customers/FollowUpEdit.h"
#include "client/customers/FollowUpTabs.h"
#include "client/customers/MainWindowLayout.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/forms/TProcAllButtonObj.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace ko::test {
namespace {

using client::ClientDataSet;
using client::DbComboBox;
using client::DbEdit;
using client::DbMemo;
using client::DbNumberEdit;
using client::FollowUpEdit;

/// One follow-up tab and the window that edits its records.
struct TabCase
{
    // Index into the main window's follow-up tabs; it is also this entry's position in tabCases,
    // so tabCases[c.tab] works in later tests.
    int tab;
    // Expected title of the dialog, and the text put into the refusal message when no customer is
    // current.
    const char *caption;
    // Expected objectName of the dialog the tab opens.
    const char *form;
    // Server table queried by SQL to see what a save wrote.
    const char *table;
    /// The columns a new record takes the server's date in.
    std::vector<const char *> dateColumns;
};

// Listed in tab order, so the array position equals the tab field; the contacts tab has no
// server-dated column.
const TabCase tabCases[] = {
        {0, "联系人", "frmCrm_LinkManEdit", "Crm_LinkMan", {}},
        {1, "售后回访", "frmCrm_CustVisitEdit", "Crm_CustVisit", {"visittime"}},
        {2, "客户跟进", "frmCrm_Custgj", "Crm_Custgj", {"lasttime", "selltime"}},
        {3, "合同管理", "frmCrm_HeTong", "Crm_HeTong", {"bargaindate"}},
        {4, "销售机会", "frmCrm_SaleChance", "Crm_SaleChance", {"CompleteDate"}},
};

// Builds on MainWindowTestBase for the window, the data module, the recorded message boxes and the
// SQL helpers.
class FollowUpEditTest : public MainWindowTestBase
{
protected:
    // Exposes the main window's named child widgets, such as the tabs, the add and modify buttons
    // and the follow-up grid.
    client::TMainWindowLayout &widgets() { return m_window->layoutWidgets(); }
    // Follow-up dataset whose current record the tests read before, inside and after each dialog.
    ClientDataSet &records() { return m_data->Crm_DataSet(); }

    /// Types `text` over the whole content of `w`, as a user would.
    static void type(QWidget *w, const QString &text)
    {
        // Focus comes first so the key clicks reach w; Ctrl+A then selects any existing text so
        // the typing replaces it rather than appending.
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(w, char(c.unicode()));
    }

    /// The text controls of `form` the user may type into, in tab order of creation.
    static std::vector<QWidget *> textControls(FollowUpEdit &form)
    {
        // Number and date edits are skipped because free text would not fit them, and read-only
        // controls such as the company name are skipped too. That leaves controls that can each
        // take the same string.
        std::vector<QWidget *> controls;
        for (QWidget *w : form.TabSheet_JBXX->findChildren<QWidget *>()) {
            auto *control = dynamic_cast<client::DbControl *>(w);
            if (!control || !w->isVisibleTo(&form) || qobject_cast<DbNumberEdit *>(w)
                || qobject_cast<client::DbDateEdit *>(w) || !control->canModify())
                continue;
            controls.push_back(w);
        }
        return controls;
    }

    static std::string fieldOf(QWidget *w)
    {
        // Assumes w is a DbControl, which holds for everything textControls returns.
        return dynamic_cast<client::DbControl *>(w)->dataField().toStdString();
    }

    /// Opens the tab's window by `open` and runs `act` in it once it is on screen.
    void inWindow(const std::function<void()> &open, const std::function<void(FollowUpEdit &)> &act)
    {
        // The script is built before open() runs, so the dialog that open() shows modally is
        // caught; act runs while that dialog is on screen.
        client::ModalFormScript script([&](QDialog &dialog) {
            auto *form = qobject_cast<FollowUpEdit *>(&dialog);
            // A failed ASSERT inside the lambda only leaves the lambda, so act is skipped and the
            // test goes on to its later checks.
            ASSERT_NE(form, nullptr);
            act(*form);
        });
        open();
    }

    std::string serverText(const std::string &sql)
    {
        const auto rows = query(sql).rows;
        return rows.empty() ? "<none>" : rows.at(0).at(0).toText();
    }

    void showTab(int tab) { widgets().tabs->setCurrentIndex(tab); }
};

TEST_F(FollowUpEditTest, EachTabsWindowAddsAndChangesARecordOfTheCurrentCustomer)
{
    // Per tab: add a record, change it, reopen it by double-click, then check that it is not
    // listed under another customer.
    openWindow();
    for (const TabCase &c : tabCases) {
        SCOPED_TRACE(c.caption);
        goToCustomer("002");
        showTab(c.tab);
        // Number of rows listed for customer 002 on this tab; the server count per CustId is later
        // compared with before + 1.
        const int before = records().recordCount();
        // Contains an apostrophe, so the value must survive SQL quoting on its way to the server.
        const std::string quoted = "O'Neil";
        std::vector<std::string> typedFields;

        // 增加: a new record of customer 2, numbered after the table's largest id.
        inWindow([&] { widgets().btnAdd->click(); },
                 [&](FollowUpEdit &form) {
                     EXPECT_EQ(form.objectName(), c.form);
                     EXPECT_EQ(form.windowTitle(), c.caption);
                     EXPECT_TRUE(form.btnInsert_New->isVisible());
                     EXPECT_EQ(form.ParamValue("khid"), "2");
                     EXPECT_EQ(form.ParamValue("khmc"), "乙公司全称");
                     // Each date column already holds the server's date while the new record is
                     // still being edited, before anything is saved.
                     for (const char *column : c.dateColumns)
                         EXPECT_EQ(records().fieldByName(column).asDateTime().substr(0, 10),
                                   m_data->GetServerDate())
                                 << column;
                     // Only some forms have the company-name edit; where it exists it shows the
                     // customer's full name and cannot be typed into.
                     if (auto *company = form.findChild<DbEdit *>("RzDBEdit_QC")) {
                         EXPECT_EQ(company->text(), "乙公司全称");
                         EXPECT_TRUE(company->isReadOnly());
                     }
                     for (QWidget *w : textControls(form)) {
                         type(w, QString::fromStdString(quoted));
                         typedFields.push_back(fieldOf(w));
                     }
                     // OK saves the record and closes the dialog, which returns control to
                     // inWindow.
                     form.btnOk_New->click();
                 });
        // Without a typeable control the checks on typedFields below would pass vacuously, so the
        // test stops here.
        ASSERT_FALSE(typedFields.empty());
        EXPECT_EQ(records().recordCount(), before + 1) << "the grid shows it at once";
        // No pending changes remain: the save reached the server rather than staying in the
        // client's change log.
        EXPECT_EQ(records().changeCount(), 0);
        // The new record stays current after the save, so its id finds the server row; for id 7
        // the clause reads " from Crm_LinkMan where id=7".
        const std::string id = records().fieldByName("id").asString();
        const std::string where = std::string(" from ") + c.table + " where id=" + id;
        EXPECT_EQ(serverText("select CustId" + where), "2");
        EXPECT_EQ(records().fieldByName("QC").asString(), "乙公司全称");
        for (const std::string &field : typedFields) {
            EXPECT_EQ(records().fieldByName(field).asString(), quoted) << field;
            EXPECT_EQ(serverText("select " + field + where), quoted) << field;
        }
        for (const char *column : c.dateColumns)
            EXPECT_EQ(serverText(std::string("select ") + column + where).substr(0, 10),
                      m_data->GetServerDate());

        // 修改: the same record changes; nothing is added.
        const std::string changed = "D'Arcy";
        inWindow([&] { widgets().btnModify->click(); },
                 [&](FollowUpEdit &form) {
                     EXPECT_EQ(form.windowTitle(), c.caption);
                     EXPECT_FALSE(form.btnInsert_New->isVisible());
                     // Only the first text control is retyped; the other typed fields keep
                     // "O'Neil".
                     type(textControls(form).front(), QString::fromStdString(changed));
                     form.btnOk_New->click();
                 });
        EXPECT_EQ(serverText("select " + typedFields.front() + where), changed);
        // The count is still before + 1, so modify updated the row in place instead of inserting
        // another one.
        EXPECT_EQ(serverText(std::string("select count(*) from ") + c.table + " where CustId=2"),
                  std::to_string(before + 1));
        EXPECT_EQ(records().fieldByName(typedFields.front()).asString(), changed);

        // A double-click edits the record it landed on, as 修改 does.
        bool opened = false;
        // The grid's signal is emitted directly, without a mouse, which reaches the same handler a
        // real double-click would.
        inWindow([&] { emit widgets().followUpGrid->recordDoubleClicked(); },
                 [&](FollowUpEdit &form) {
                     opened = true;
                     // The dialog opens in the same edit mode the modify button uses, and the
                     // add-and-new button stays hidden.
                     EXPECT_EQ(form.EditMode, "");
                     EXPECT_FALSE(form.btnInsert_New->isVisible());
                     EXPECT_EQ(records().fieldByName("id").asString(), id);
                     // Cancel leaves the record as the modify step saved it.
                     form.btnCancel_New->click();
                 });
        // Proves a dialog opened at all; if none appeared, act would never run and its checks
        // would pass silently.
        EXPECT_TRUE(opened);

        // Listed for its own customer only.
        goToCustomer("001");
        // Once customer 001 is current, the record added for customer 002 is no longer in the
        // list.
        EXPECT_FALSE(records().locate("id", {Value(std::stoi(id))}));
    }
    EXPECT_TRUE(m_messages->shown().empty());
    // The company name appears in the dialogs, but saving a follow-up record never rewrites the
    // customer row.
    EXPECT_EQ(serverText("select QC from KH where ID=2"), "乙公司全称")
            << "the customer's name is shown, never written";
}

TEST_F(FollowUpEditTest, EnterWalksTheFieldsInTheirOrderThenTheButtons)
{
    openWindow();
    goToCustomer("001");
    struct Case
    {
        int tab;
        std::vector<const char *> order;
    };
    // Expected Enter order per tab. Tab 4 starts with the read-only company name, which is why the
    // initial focus check takes its second entry.
    const Case cases[] = {
            {0,
             {"RzDBEdit_ContactName", "RzDBDateTimeEdit_Birthday", "RzDBEdit_QC", "RzDBEdit_Mobile",
              "RzDBEdit_Tel", "RzDBEdit_Email", "RzDBEdit_Fax", "RzDBEdit_HomeTel",
              "RzDBEdit_PostCode", "ZW", "RzDBEdit_Address", "RzDBMemo_introduce"}},
            {1,
             {"RzDBDateTimeEdit_visittime", "RzDBEdit_personnel", "RzDBMemo_visitcontent", "HFJE"}},
            {2,
             {"RzDBDateTimeEdit_lasttime", "RzDBEdit_people", "RzDBDateTimeEdit_selltime", "KHJD",
              "KHZT"}},
            {3,
             {"RzDBEdit_bargainname", "RzDBDateTimeEdit_bargaindate", "RzDBEdit_bargainmoney",
              "RzDBEdit_filepath", "RzDBEdit_balancemoney", "RzDBEdit_people", "RzDBEdit_finish",
              "RzDBMemo_remark"}},
            {4,
             {"RzDBEdit_QC", "RzDBDateTimeEdit_CompleteDate", "RzDBEdit_Product",
              "RzDBEdit_ExceptMoney", "RzDBEdit_people", "JHJD", "YQJL"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(tabCases[c.tab].caption);
        showTab(c.tab);
        inWindow([&] { widgets().btnAdd->click(); },
                 [&](FollowUpEdit &form) {
                     auto *first = form.findChild<QWidget *>(c.order.front());
                     ASSERT_NE(first, nullptr);
                     // The first field that takes input: the customer's name takes none.
                     QWidget *typing = form.findChild<QWidget *>(c.tab == 4 ? c.order.at(1)
                                                                            : c.order.front());
                     // isAncestorOf lets a composite control pass when focus sits on an inner
                     // child, such as a combo's line edit.
                     QWidget *start = form.focusWidget();
                     EXPECT_TRUE(start == typing || typing->isAncestorOf(start))
                             << "the first field has the focus at the start, not "
                             << (start ? start->objectName().toStdString() : "none");
                     // The walk starts from the first listed control even when it is read-only, so
                     // Enter is checked from there.
                     first->setFocus();
                     std::vector<const char *> order = c.order;
                     // After the fields, focus moves through the dialog's buttons in this order.
                     for (const char *button : {"btnPrior_New", "btnNext_New", "btnInsert_New",
                                                "btnOk_New", "btnCancel_New"})
                         order.push_back(button);
                     for (const char *name : order) {
                         QWidget *expected = form.findChild<QWidget *>(name);
                         ASSERT_NE(expected, nullptr) << name;
                         QWidget *focused = form.focusWidget();
                         EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused))
                                 << name << " expected, "
                                 << (focused ? focused->objectName().toStdString() : "none");
                         // Enter walks the fields; a memo keeps it as a line break and a button
                         // as a click, so Tab goes on from those.
                         const bool tab = qobject_cast<DbMemo *>(expected)
                                          || qobject_cast<QPushButton *>(expected);
                         // The key goes to the widget that really holds focus, which may be an
                         // inner child of the expected control.
                         QTest::keyClick(focused, tab ? Qt::Key_Tab : Qt::Key_Return);
                     }
                 });
    }
}

TEST_F(FollowUpEditTest, SaveAndNewStartsAnotherRecordForTheSameCustomer)
{
    openWindow();
    goToCustomer("003");
    showTab(2);
    std::vector<std::string> ids;
    // On tab 2 for customer 003, the add-and-new button saves one record and starts another in the
    // same dialog.
    inWindow([&] { widgets().btnAdd->click(); },
             [&](FollowUpEdit &form) {
                 auto *people = form.findChild<DbEdit *>("RzDBEdit_people");
                 ASSERT_NE(people, nullptr);
                 type(people, "first");
                 // The id exists while the record is still in insert state, before it is posted.
                 ids.push_back(records().fieldByName("id").asString());
                 // Saves the first record and opens a new one without closing the dialog.
                 form.btnInsert_New->click();
                 // The first row is already on the server while the dialog is still open.
                 EXPECT_EQ(serverText("select people from Crm_Custgj where id=" + ids[0]), "first");
                 EXPECT_EQ(records().state(), client::DataSetState::Insert);
                 // The new record is prefilled with the same customer, full name and server date
                 // as the first.
                 EXPECT_EQ(records().fieldByName("CustId").asString(), "3");
                 EXPECT_EQ(records().fieldByName("QC").asString(), "丙公司全称");
                 EXPECT_EQ(records().fieldByName("selltime").asDateTime().substr(0, 10),
                           m_data->GetServerDate());
                 type(people, "second");
                 form.btnOk_New->click();
                 ids.push_back(records().fieldByName("id").asString());
             });
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    // Two rows in total means customer 003 had no follow-up rows of this kind before the test.
    EXPECT_EQ(serverText("select count(*) from Crm_Custgj where CustId=3"), "2");
    EXPECT_EQ(serverText("select people from Crm_Custgj where id=" + ids[1]), "second");
    EXPECT_EQ(records().recordCount(), 2);
}

TEST_F(FollowUpEditTest, AddingWithoutACurrentCustomerIsRefusedAndEditingAnEmptyTabOpensNothing)
{
    openWindow();
    // With every customer deleted and the dataset reopened, no customer is current and every
    // follow-up list is empty.
    exec("delete from KH");
    m_data->Kh().close();
    m_data->Kh().open();
    for (const TabCase &c : tabCases) {
        SCOPED_TRACE(c.caption);
        showTab(c.tab);
        // A no-op script records any dialog that opens; shown() must stay empty because nothing
        // should open.
        client::ModalFormScript script([](QDialog &) {});
        const std::size_t messagesBefore = m_messages->shown().size();
        widgets().btnAdd->click();
        // Exactly one message per tab, and it names the tab's caption.
        ASSERT_EQ(m_messages->shown().size(), messagesBefore + 1);
        EXPECT_EQ(m_messages->shown().back().text,
                  QString("请先选择一个客户，再增加【%1】记录！").arg(c.caption));
        EXPECT_EQ(m_messages->shown().back().caption, "提示");
        // Both edit routes are tried on the empty list; neither should open a dialog or show a
        // message.
        widgets().btnModify->click();
        emit widgets().followUpGrid->recordDoubleClicked();
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(m_messages->shown().size(), messagesBefore + 1) << "editing nothing says nothing";
        // The refused add wrote no orphan row with customer id 0.
        EXPECT_EQ(serverText(std::string("select count(*) from ") + c.table + " where CustId=0"),
                  "0");
    }
}

TEST_F(FollowUpEditTest, MoneyStoredAsIntegersTakesWholeNumbersOnly)
{
    openWindow();
    goToCustomer("001");
    struct Case
    {
        int tab;
        const char *control;
        const char *typed;
        const char *shown;
        const char *stored;
    };
    // Integer columns drop the typed dot, so "12.5" shows and stores as 125 and "3.99" as 399.
    const Case cases[] = {
            {3, "RzDBEdit_bargainmoney", "12.5", "125", "125"},
            {3, "RzDBEdit_balancemoney", "3.99", "399", "399"},
            // A decimal column keeps its fraction.
            {4, "RzDBEdit_ExceptMoney", "12.5", "12.5", "12.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        showTab(c.tab);
        std::string field;
        inWindow([&] { widgets().btnAdd->click(); },
                 [&](FollowUpEdit &form) {
                     auto *edit = form.findChild<DbNumberEdit *>(c.control);
                     ASSERT_NE(edit, nullptr);
                     field = edit->dataField().toStdString();
                     type(edit, c.typed);
                     EXPECT_EQ(edit->text(), c.shown);
                     form.btnOk_New->click();
                 });
        // The where clause uses the current record's id, which is the record just saved.
        const std::string where = std::string(" from ") + tabCases[c.tab].table
                                  + " where id=" + records().fieldByName("id").asString();
        EXPECT_EQ(serverText("select " + field + where), c.stored);
    }
}

TEST_F(FollowUpEditTest, EveryTextEditTakesItsFieldsWidthAsItsMaximumLength)
{
    openWindow();
    goToCustomer("001");
    for (const TabCase &c : tabCases) {
        SCOPED_TRACE(c.caption);
        showTab(c.tab);
        inWindow([&] { widgets().btnAdd->click(); },
                 [&](FollowUpEdit &form) {
                     for (QWidget *w : form.TabSheet_JBXX->findChildren<QWidget *>()) {
                         auto *control = dynamic_cast<client::DbControl *>(w);
                         // Only controls bound to a text-typed field are checked; unbound controls
                         // and other types are skipped.
                         if (!control || !control->field()
                             || !isTextType(control->field()->dataType()))
                             continue;
                         SCOPED_TRACE(w->objectName().toStdString());
                         QLineEdit *line = qobject_cast<QLineEdit *>(w);
                         // An editable combo limits length through its inner line edit.
                         if (auto *combo = qobject_cast<DbComboBox *>(w))
                             line = combo->lineEdit();
                         // Controls without a line edit, such as memos, are skipped here; the memo
                         // is checked separately below.
                         if (line) {
                             EXPECT_EQ(line->maxLength(), control->field()->size());
                         }
                     }
                 });
    }
    // Spot checks against the tables' widths, and a memo on a sized column.
    struct Case
    {
        int tab;
        const char *control;
        int width;
    };
    // Typing width + 5 characters leaves exactly width in the edit; for example 25 typed into the
    // fax edit keeps 20.
    for (const Case &c : {Case{0, "RzDBEdit_Fax", 20}, Case{0, "RzDBEdit_Address", 250},
                          Case{1, "RzDBEdit_personnel", 100}, Case{4, "RzDBEdit_Product", 50}}) {
        SCOPED_TRACE(c.control);
        showTab(c.tab);
        inWindow([&] { widgets().btnAdd->click(); },
                 [&](FollowUpEdit &form) {
                     auto *edit = form.findChild<DbEdit *>(c.control);
                     ASSERT_NE(edit, nullptr);
                     type(edit, QString(c.width + 5, 'x'));
                     EXPECT_EQ(edit->text().size(), c.width);
                 });
    }
    showTab(1);
    inWindow([&] { widgets().btnAdd->click(); },
             [&](FollowUpEdit &form) {
                 auto *memo = form.findChild<DbMemo *>("RzDBMemo_visitcontent");
                 ASSERT_NE(memo, nullptr);
                 // A memo has no length limit of its own, yet 260 typed characters leave 255 in
                 // the field's value.
                 type(memo, QString(260, 'y'));
                 EXPECT_EQ(records().fieldByName("visitcontent").asString().size(), 255u);
             });
}

TEST_F(FollowUpEditTest, CancelLeavesNothingPending)
{
    openWindow();
    goToCustomer("001");
    for (const TabCase &c : tabCases) {
        SCOPED_TRACE(c.caption);
        showTab(c.tab);
        // Counts the whole table rather than one customer, so a stray insert made under any
        // customer would show.
        const std::string count = std::string("select count(*) from ") + c.table;
        const std::string rowsBefore = serverText(count);
        const int listed = records().recordCount();
        inWindow([&] { widgets().btnAdd->click(); },
                 [&](FollowUpEdit &form) {
                     type(textControls(form).front(), "x'y");
                     form.btnCancel_New->click();
                 });
        // After cancel the dataset is browsing again with no pending change and the same number of
        // listed rows.
        EXPECT_EQ(records().state(), client::DataSetState::Browse);
        EXPECT_EQ(records().changeCount(), 0);
        EXPECT_EQ(records().recordCount(), listed);
        EXPECT_EQ(serverText(count), rowsBefore);
    }
    // A change cancelled leaves the record as it was, on screen and on the server.
    showTab(0);
    // Needs customer 001 to have at least one contact.
    ASSERT_GT(records().recordCount(), 0);
    const std::string name = records().fieldByName("ContactName").asString();
    const std::string id = records().fieldByName("id").asString();
    inWindow([&] { widgets().btnModify->click(); },
             [&](FollowUpEdit &form) {
                 type(form.findChild<DbEdit *>("RzDBEdit_ContactName"), "changed");
                 // Typing writes through to the dataset at once, so the value changes before the
                 // dialog closes.
                 EXPECT_EQ(records().fieldByName("ContactName").asString(), "changed");
                 form.reject(); // Esc or the title bar's close button
             });
    // After reject the record shows its old value again, and the server row was never touched.
    EXPECT_EQ(records().fieldByName("ContactName").asString(), name);
    EXPECT_EQ(records().changeCount(), 0);
    EXPECT_EQ(serverText("select ContactName from Crm_LinkMan where id=" + id), name);
}

TEST_F(FollowUpEditTest, ClassificationCombosFillFromTheirCodesWhenDroppedDown)
{
    struct Case
    {
        int tab;
        const char *combo;
        const char *caption;
        /// An entry of the classification; the fixture already holds 客户状态's.
        const char *entry;
    };
    const Case cases[] = {
            {0, "ZW", "职务", "经理 O'1"},       {1, "HFJE", "回访结果", "满意"},
            {2, "KHJD", "客户阶段", "初次接触"}, {2, "KHZT", nullptr, "正常"},
            {4, "JHJD", "机会阶段", "意向"},     {4, "YQJL", "预期机率", "50%"},
    };
    // Pub_Project ItemType counter: each classification takes two consecutive values, root then
    // entry, so the first case uses 600 and 601.
    int type = 600;
    for (const Case &c : cases) {
        // The case without a caption relies on rows the fixture already holds.
        if (!c.caption)
            continue;
        const int root = type++;
        // The root row is named by the combo's caption and has ParentCode 0; its one entry then
        // points to the root's ItemType.
        exec("insert into Pub_Project(ItemType,TypeName,ParentCode) values(" + std::to_string(root)
             + ",'" + c.caption + "',0)");
        QString entry = QString::fromUtf8(c.entry);
        // Doubling the quote keeps "经理 O'1" a single SQL string literal.
        entry.replace("'", "''");
        exec("insert into Pub_Project(ItemType,TypeName,ParentCode) values("
             + std::to_string(type++) + ",'" + entry.toStdString() + "'," + std::to_string(root)
             + ")");
    }
    // The window opens after the inserts, so the combos can read the new rows.
    openWindow();
    goToCustomer("001");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.combo);
        showTab(c.tab);
        inWindow([&] { widgets().btnAdd->click(); },
                 [&](FollowUpEdit &form) {
                     auto *combo = form.findChild<DbComboBox *>(c.combo);
                     ASSERT_NE(combo, nullptr);
                     EXPECT_TRUE(combo->isEditable());
                     // The list starts empty and is only filled when the popup is requested.
                     EXPECT_EQ(combo->count(), 0);
                     // A reference to the shared singleton's pointer, so the value read after
                     // showPopup reflects any change the combo made.
                     client::ClientDataSet *&listQuery
                             = client::TProcAllButtonObj::instance().ListQueryDataSet;
                     client::ClientDataSet *const before = listQuery;
                     combo->showPopup();
                     EXPECT_GE(combo->findText(QString::fromUtf8(c.entry)), 0);
                     EXPECT_EQ(listQuery, before) << "no data module is left behind";
                     // Filling the list on drop-down does not select an entry.
                     EXPECT_EQ(combo->currentText(), "") << "dropping down picks nothing";
                     combo->hidePopup();
                 });
    }
}

} // namespace
} // namespace ko::test
