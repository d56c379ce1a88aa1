/*
 * Exercises the customer edit dialog opened from the main customer window. It covers defaults for
 * a new row, the required-field and duplicate short-name checks, quotes, field lengths, focus
 * order, classification drop-downs, every way of closing, follow-up tabs, access rights and the
 * refresh of amounts on 确定. Each test drives the main window by a menu action, tool button or grid
 * signal. inWindow installs a ModalFormScript whose callback runs while the dialog is shown, so
 * expectations inside the callback see the open dialog. Checks afterwards compare the shared KH
 * dataset, the database rows read through stored(), and the message texts captured in order by
 * m_messages.
 */
#include "client/customers/MainWindowLayout.h"
#include "client/customers/TfrmCustomEdit.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/dbwidgets/DbPickList.h"
#include "db/SqliteEngine.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace ko::test {
namespace {

using client::MessageAnswer;
using client::TfrmCustomEdit;

class CustomEditTest : public MainWindowTestBase
{
protected:
    // Base setup runs first, then VIPLevel is replaced by exactly two levels, 金卡 with ID 1 and 银卡
    // with ID 2. Picking 银卡 in the first test is therefore expected to store LevelID 2.
    void SetUp() override
    {
        MainWindowTestBase::SetUp();
        exec("delete from VIPLevel");
        exec("insert into VIPLevel(ID,LevelName,ZK,MinJF,MaxJF) values(1,'金卡',0.9,0,100)");
        exec("insert into VIPLevel(ID,LevelName,ZK,MinJF,MaxJF) values(2,'银卡',0.95,0,50)");
    }

    // The dialog edits this same dataset rather than a copy; the first test asserts that
    // EditDataSet and kh() are the same object, so the list's cursor and pending changes are what
    // the dialog leaves behind.
    client::ClientDataSet &kh() { return m_data->Kh(); }

    /// Runs `act` in the customer window that `open` shows; true when one was shown.
    bool inWindow(const std::function<void()> &open,
                  const std::function<void(TfrmCustomEdit &)> &act)
    {
        // The flag is captured by reference in the script and is read only after open() returns,
        // since the modal dialog runs the script before its trigger call comes back.
        bool shown = false;
        // The previous script is destroyed before the new one is built, so two scripts never exist
        // at the same time.
        m_forms.reset();
        m_forms = std::make_unique<client::ModalFormScript>([&](QDialog &form) {
            auto *edit = qobject_cast<TfrmCustomEdit *>(&form);
            // Other dialogs, such as the window that reports a refused write, pass through without
            // running act and without counting as shown.
            if (!edit)
                return;
            shown = true;
            // Focus changes and key events made by act behave as for a user only in the active
            // window, so the dialog is made active first.
            QApplication::setActiveWindow(edit);
            act(*edit);
        });
        open();
        return shown;
    }
    bool viaEntry(const char *entry, const std::function<void(TfrmCustomEdit &)> &act)
    {
        // This is the menu route: the action is looked up on the main window by object name and
        // triggered.
        return inWindow([&] { m_window->findChild<QAction *>(entry)->trigger(); }, act);
    }

    /// Types `text` over the box's content, as keys with their text (Chinese included).
    static void type(QWidget *edit, const QString &text)
    {
        edit->setFocus();
        // Selecting everything first makes the typed text replace the box's content instead of
        // being inserted at the cursor.
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            // Each character goes as a press event carrying key code 0 and the character as its
            // text. Characters with no Qt key, such as Chinese ones, still reach the widget this
            // way.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
    static void pick(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        // ASSERT inside a void helper returns from pick only; the test goes on, but the failure is
        // recorded with the text that was not found.
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, so the signal is raised by hand to run
        // the handlers a user's choice would run.
        emit box->activated(i);
    }
    std::string stored(const std::string &column, int id)
    {
        const auto rows = query("select " + column + " from KH where ID=" + std::to_string(id));
        return rows.rows.empty() ? "<none>" : rows.rows[0][0].toText();
    }
    int storedCount() { return int(query("select ID from KH").rows.size()); }
    void grantGroup5(std::initializer_list<const char *> entries)
    {
        // Group 5 is created here; the same group is used in openWindow's second argument in the
        // rights test.
        exec("insert into AppUserGroup(ID,gName,bmid) values(5,'销售组',0)");
        // FuncNodeNo is numbered from the counter: {"mnuItem_New"} gives '01', and a second entry
        // would give '02'.
        int node = 1;
        for (const char *entry : entries)
            exec("insert into Sys_GroupFuncRight(CompanyCode,UserGroupNo,FuncNodeNo,ObjectName,"
                 "FuncItems,GrantDate) values('KO',5,'0"
                 + std::to_string(node++) + "','" + entry + "','','2024-01-01')");
    }
};

TEST_F(CustomEditTest, NewCustomerGetsItsDefaultsAndIsCheckedBeforeItIsSaved)
{
    // Another customer without a short name: an empty one is missing, not a duplicate.
    exec("update KH set MC='' where ID=5");
    openWindow();
    // Taken before the dialog opens so the end can check that exactly one row was added.
    const int listed = kh().recordCount();
    ASSERT_TRUE(viaEntry("mnuItem_New", [&](TfrmCustomEdit &w) {
        EXPECT_EQ(w.windowTitle(), "基础资料增加");
        EXPECT_TRUE(w.btnInsert_New->isVisibleTo(&w));
        const client::ClientDataSet &ds = *w.EditDataSet;
        EXPECT_EQ(&ds, &kh());
        // Five customers exist, so the next ID is 6, and its number is padded to four digits as
        // "0006".
        EXPECT_EQ(ds.fieldByName("ID").asInteger(), 6);
        EXPECT_EQ(ds.fieldByName("BH").asString(), "0006");
        EXPECT_FALSE(ds.fieldByName("ZT").asBoolean());
        EXPECT_EQ(ds.fieldByName("PriceLevel").asString(), "批发价");
        EXPECT_EQ(w.RzDBComboBox_PriceLevel->currentText(), "批发价");
        EXPECT_EQ(w.RzDBEdit_ID->text(), "0006");

        // Required: 简称 first, then 所属地区; the window stays open on each.
        w.btnOk_New->click();
        type(w.RzDBEdit_Name, "己公司");
        // Leaving 简称 fills the empty 全称.
        w.RzDBEdit_QC->setFocus();
        EXPECT_EQ(ds.fieldByName("QC").asString(), "己公司");
        // 简称 is filled by now, so the next missing field, 所属地区, is reported.
        w.btnOk_New->click();
        pick(w.RzDBLookupComboBox_DQ, "上海");
        EXPECT_EQ(ds.fieldByName("DQID").asInteger(), 2);
        EXPECT_EQ(ds.fieldByName("aDQMC").asString(), "上海");
        // A region that is not there leaves the name as it was.
        w.EditDataSet->fieldByName("DQID").setAsInteger(99);
        EXPECT_EQ(ds.fieldByName("aDQMC").asString(), "上海");
        EXPECT_EQ(w.RzDBLookupComboBox_DQ->currentIndex(), -1);
        pick(w.RzDBLookupComboBox_DQ, "上海");
        // Taken by customer 001; 全称 is not overwritten once it holds a name.
        type(w.RzDBEdit_Name, "甲公司");
        w.RzDBEdit_QC->setFocus();
        // 甲公司 belongs to customer 001, so this save is refused with the duplicate message and the
        // dialog stays open.
        w.btnOk_New->click();
        type(w.RzDBEdit_Name, "己公司");
        pick(w.RzDBLookupComboBox_Level, "银卡");
        pick(w.RzDBComboBox_PriceLevel, "VIP价");
        // Every check passes now, so the dialog closes accepted and the row is written.
        w.btnOk_New->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }));
    // Exactly three messages are expected, in the order the refused saves produced them.
    EXPECT_EQ(m_messages->texts(),
              (std::vector<QString>{"'简称'未录入, 请继续录入!", "'所属地区'未录入, 请继续录入!",
                                    "【客户简称】不能重复，请重新输入！"}));
    EXPECT_EQ(stored("MC", 6), "己公司");
    // QC was filled with 己公司 on the first focus change and not overwritten when 甲公司 was typed, so
    // the saved QC is still 己公司.
    EXPECT_EQ(stored("QC", 6), "己公司");
    EXPECT_EQ(stored("BH", 6), "0006");
    EXPECT_EQ(stored("DQID", 6), "2");
    EXPECT_EQ(stored("LevelID", 6), "2");
    EXPECT_EQ(stored("PriceLevel", 6), "VIP价");
    // The list holds the new row under its cursor, with nothing left pending in the dataset.
    EXPECT_EQ(kh().recordCount(), listed + 1);
    EXPECT_EQ(kh().fieldByName("MC").asString(), "己公司");
    EXPECT_EQ(kh().changeCount(), 0);
}

TEST_F(CustomEditTest, FirstCustomerOfAnEmptyTableIsNumberOne)
{
    exec("delete from KH");
    openWindow();
    ASSERT_TRUE(viaEntry("mnuItem_New", [&](TfrmCustomEdit &w) {
        // With no rows the numbering starts at ID 1 and number "0001".
        EXPECT_EQ(w.EditDataSet->fieldByName("ID").asInteger(), 1);
        EXPECT_EQ(w.EditDataSet->fieldByName("BH").asString(), "0001");
    }));
    // The callback never confirms, so the table stays empty.
    EXPECT_EQ(kh().recordCount(), 0);
}

TEST_F(CustomEditTest, ChangingACustomerKeepsItsOwnNameAndRefusesAnotherOnes)
{
    // '特价' is not one of the price-level entries, so the dialog should show no entry while the
    // stored value survives the save.
    exec("update KH set PriceLevel='特价' where ID=2");
    openWindow();
    goToCustomer("002");
    // The toolbar button is the route here, rather than the menu action.
    ASSERT_TRUE(inWindow([&] { m_window->findChild<QToolButton *>("btnEdit")->click(); },
                         [&](TfrmCustomEdit &w) {
                             EXPECT_EQ(w.windowTitle(), "基础资料修改");
                             EXPECT_FALSE(w.btnInsert_New->isVisibleTo(&w));
                             EXPECT_EQ(w.RzDBEdit_Name->text(), "乙公司");
                             EXPECT_EQ(w.RzDBLookupComboBox_DQ->currentText(), "上海");
                             type(w.RzDBEdit_Name, "丙公司");
                             // 丙公司 is taken by customer 003, so the dialog must stay visible.
                             w.btnOk_New->click(); // 003's name
                             EXPECT_TRUE(w.isVisible());
                             // A price level that is none of the entries shows none.
                             EXPECT_EQ(w.RzDBComboBox_PriceLevel->currentIndex(), -1);
                             type(w.RzDBEdit_Name, "乙公司");
                             type(w.RzDBEdit_LXR, "周七");
                             w.btnOk_New->click();
                         }));
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{"【客户简称】不能重复，请重新输入！"});
    EXPECT_EQ(stored("MC", 2), "乙公司");
    EXPECT_EQ(stored("LXR", 2), "周七");
    // The combo showed no entry and was never touched, so the stored value stays as it was.
    EXPECT_EQ(stored("PriceLevel", 2), "特价"); // shown as none, kept as it was
    EXPECT_EQ(kh().fieldByName("LXR").asString(), "周七");
    EXPECT_EQ(kh().changeCount(), 0);
}

TEST_F(CustomEditTest, QuotesAreStoredInEveryTextAndTheDuplicateRuleDoublesThem)
{
    // The doubled quote is SQL escaping; the stored name is O'Hara.
    exec("update KH set MC='O''Hara' where ID=3");
    openWindow();
    goToCustomer("001");
    ASSERT_TRUE(viaEntry("mnuItem_Edit", [&](TfrmCustomEdit &w) {
        type(w.RzDBEdit_Name, "O'Hara");
        // The refusal shows that the duplicate check found customer 3's quoted name.
        w.btnOk_New->click(); // taken by 003: the quoted literal found it
        EXPECT_TRUE(w.isVisible());
        // Every single-line text of the dialog, including the editable parts of the three
        // classification combos, gets a quote.
        for (QLineEdit *e : std::initializer_list<QLineEdit *>{
                     w.RzDBEdit_Name, w.RzDBEdit_QC, w.RzDBEdit_LXR, w.RzDBEdit_DH, w.RzDBEdit_CZ,
                     w.RzDBEdit_DY, w.RzDBEdit_YB, w.RzDBEdit_WZ, w.RzDBEdit_DZ, w.RzDBEdit_KHYH,
                     w.RzDBEdit_YHZH, w.RzDBEdit_NSH, w.KHLY->lineEdit(), w.KHZT->lineEdit(),
                     w.XYDJ->lineEdit()})
            type(e, "a'b");
        type(w.RzDBMemo_BZ, "x'y");
        w.btnOk_New->click();
    }));
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{"【客户简称】不能重复，请重新输入！"});
    // The columns are listed in the same order as the widgets above; Laiy, Zhuangt and Xingy
    // receive the three combo texts.
    for (const char *column : {"MC", "QC", "LXR", "DH", "CZ", "DY", "YB", "WZ", "DZ", "KHYH",
                               "YHZH", "NSH", "Laiy", "Zhuangt", "Xingy"})
        EXPECT_EQ(stored(column, 1), "a'b") << column;
    // Only the first three characters of the memo are compared.
    EXPECT_EQ(stored("BZ", 1).substr(0, 3), "x'y");
}

TEST_F(CustomEditTest, EveryEditTakesItsFieldsWidthAsMaximumLength)
{
    openWindow();
    ASSERT_TRUE(viaEntry("mnuItem_Edit", [&](TfrmCustomEdit &w) {
        // Each pair holds a box and the maximum length it must take from its field.
        const std::pair<QLineEdit *, int> widths[]
                = {{w.RzDBEdit_ID, 12},     {w.RzDBEdit_Name, 20},    {w.RzDBEdit_QC, 40},
                   {w.RzDBEdit_LXR, 16},    {w.RzDBEdit_DH, 20},      {w.RzDBEdit_CZ, 20},
                   {w.RzDBEdit_DY, 40},     {w.RzDBEdit_YB, 6},       {w.RzDBEdit_WZ, 40},
                   {w.RzDBEdit_DZ, 40},     {w.RzDBEdit_KHYH, 30},    {w.RzDBEdit_YHZH, 20},
                   {w.RzDBEdit_NSH, 20},    {w.KHLY->lineEdit(), 50}, {w.KHZT->lineEdit(), 50},
                   {w.XYDJ->lineEdit(), 50}};
        for (const auto &[edit, width] : widths)
            EXPECT_EQ(edit->maxLength(), width) << edit->objectName().toStdString();
        w.RzDBMemo_BZ->setFocus();
        // 300 characters are typed, but the field ends with 255: the memo stops accepting input at
        // the field's width.
        QTest::keyClicks(w.RzDBMemo_BZ, QString(300, 'x'));
        EXPECT_EQ(w.EditDataSet->fieldByName("BZ").asString().size(), 255u);
    }));
}

TEST_F(CustomEditTest, TheFirstPageIsWalkedInTheOrderOfTheForm)
{
    openWindow();
    ASSERT_TRUE(viaEntry("mnuItem_Edit", [&](TfrmCustomEdit &w) {
        QStringList walked;
        // Follows the focus chain from the ID box and keeps only data-bound controls, so buttons
        // and labels are skipped. The walk stops once 14 names are collected, the length of the
        // expected order, or at a null widget.
        for (QWidget *at = w.RzDBEdit_ID; at && walked.size() < 14; at = at->nextInFocusChain()) {
            if (dynamic_cast<client::DbControl *>(at))
                walked << at->objectName();
        }
        EXPECT_EQ(walked, QStringList({"RzDBEdit_ID", "RzDBEdit_Name", "RzDBEdit_QC",
                                       "RzDBLookupComboBox_DQ", "RzDBEdit_LXR", "RzDBEdit_DH",
                                       "RzDBEdit_CZ", "RzDBEdit_DY", "RzDBEdit_YB", "RzDBEdit_WZ",
                                       "RzDBEdit_DZ", "RzDBCheckBox_ZT", "RzDBLookupComboBox_Level",
                                       "RzDBComboBox_PriceLevel"}));
        // The region button says why it is off; the level button opens the level list.
        EXPECT_FALSE(w.btnDq->isEnabled());
        // The disabled region button still carries a tooltip, which is how the dialog explains why
        // it is off.
        EXPECT_FALSE(w.btnDq->toolTip().isEmpty());
        EXPECT_TRUE(w.btnVipLevel->isEnabled());
    }));
}

TEST_F(CustomEditTest, ClassificationCombosAreFilledOnDropDownWithoutTouchingTheField)
{
    openWindow();
    goToCustomer("001");
    ASSERT_TRUE(viaEntry("mnuItem_Edit", [&](TfrmCustomEdit &w) {
        const std::pair<client::DbComboBox *, QStringList> boxes[]
                = {{w.KHLY, {"O'Brien 介绍", "展会"}}, {w.KHZT, {"正常"}}, {w.XYDJ, {"A级"}}};
        for (const auto &[box, entries] : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            const QString before = box->currentText();
            // Opening the list twice must not add the entries a second time.
            for (int twice = 0; twice < 2; ++twice) {
                box->showPopup();
                box->hidePopup();
            }
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            EXPECT_EQ(items, entries);
            // Filling the list must not change the shown text.
            EXPECT_EQ(box->currentText(), before);
        }
        // Filling the list must not put the dataset into editing or leave a change.
        EXPECT_FALSE(w.EditDataSet->editing());
        EXPECT_EQ(w.EditDataSet->changeCount(), 0);
    }));
    EXPECT_TRUE(m_messages->texts().empty());
}

TEST_F(CustomEditTest, EveryWayOfClosingButOkLeavesNoPendingChange)
{
    // Rows the list goes back to without a full name: nothing may fill it after a close.
    exec("update KH set QC='' where ID=2 or ID=5");
    openWindow();
    struct Way
    {
        const char *name;
        std::function<void(TfrmCustomEdit &)> close;
    };
    // Six ways of leaving the dialog other than a successful 确定. "left open" does nothing itself
    // and leaves the close to the form script. "after a refused save" first fails on 003's name,
    // then rejects.
    const Way ways[] = {
            {"取消", [](TfrmCustomEdit &w) { w.btnCancel_New->click(); }},
            {"Esc", [](TfrmCustomEdit &w) { QTest::keyClick(w.RzDBEdit_LXR, Qt::Key_Escape); }},
            {"title bar", [](TfrmCustomEdit &w) { w.close(); }},
            {"Esc in 简称",
             [](TfrmCustomEdit &w) {
                 type(w.RzDBEdit_Name, "临时名");
                 QTest::keyClick(w.RzDBEdit_Name, Qt::Key_Escape);
                 // What a desktop sends the box as its window goes.
                 QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                 QApplication::sendEvent(w.RzDBEdit_Name, &out);
             }},
            {"left open", [](TfrmCustomEdit &) {}},
            {"after a refused save",
             [](TfrmCustomEdit &w) {
                 type(w.RzDBEdit_Name, "丙公司");
                 w.btnOk_New->click();
                 w.reject();
             }},
    };
    // Both entries times six ways gives twelve runs, each starting from customer 002.
    for (const char *entry : {"mnuItem_New", "mnuItem_Edit"}) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(entry) + " " + way.name);
            goToCustomer("002");
            const int listed = kh().recordCount();
            ASSERT_TRUE(viaEntry(entry, [&](TfrmCustomEdit &w) {
                // Each run changes a text field and the region before closing, so there is
                // something to discard.
                type(w.RzDBEdit_LXR, "临时");
                pick(w.RzDBLookupComboBox_DQ, "华南");
                way.close(w);
            }));
            EXPECT_FALSE(kh().editing());
            EXPECT_EQ(kh().changeCount(), 0);
            EXPECT_EQ(kh().recordCount(), listed);
            // A new row given up leaves the list at its end, a changed one where it was; the
            // follow-up tabs are those of the row the list is on.
            const bool adding = std::string(entry) == "mnuItem_New";
            // A discarded new row leaves the cursor on the last customer, 005; a discarded change
            // keeps it on 002.
            EXPECT_EQ(kh().fieldByName("BH").asString(), adding ? "005" : "002");
            EXPECT_EQ(kh().fieldByName("LXR").asString(), "");
            EXPECT_EQ(kh().fieldByName("aDQMC").asString(), adding ? "" : "上海");
            // The follow-up query is keyed on the current customer's ID, so its text ends with
            // that ID.
            EXPECT_TRUE(m_data->Crm_DataSet().commandText().ends_with(adding ? "=5" : "=2"));
            EXPECT_EQ(stored("LXR", 2), "");
            // The table still holds the five seeded customers; no close wrote anything.
            EXPECT_EQ(storedCount(), 5);
        }
    }
}

TEST_F(CustomEditTest, FollowUpTabsShowTheCurrentCustomerOnceTheWindowCloses)
{
    openWindow();
    goToCustomer("001");
    client::ClientDataSet &records = m_data->Crm_DataSet();
    // Customer 001 has two follow-up records.
    ASSERT_EQ(records.recordCount(), 2);
    struct Case
    {
        const char *name;
        std::function<void(TfrmCustomEdit &)> act;
        std::string current;
        int rows;
    };
    // Each case starts from the customer the previous one left current. Case one goes from 001 to
    // 002 with 后一, which has 1 record. Case two goes from 002 back to 001 with 前一, which has 2.
    // Case three goes from 001 twice forward with Ctrl+PageDown to 003, which has none.
    const Case cases[] = {
            {"后一 then 取消",
             [](TfrmCustomEdit &w) {
                 w.btnNext_New->click();
                 w.btnCancel_New->click();
             },
             "002", 1},
            {"前一 then 确定",
             [](TfrmCustomEdit &w) {
                 w.btnPrior_New->click();
                 w.btnOk_New->click();
             },
             "001", 2},
            {"Ctrl+PageDown twice, closed",
             [](TfrmCustomEdit &w) {
                 w.RzDBEdit_LXR->setFocus();
                 QTest::keyClick(w.RzDBEdit_LXR, Qt::Key_PageDown, Qt::ControlModifier);
                 QTest::keyClick(w.RzDBEdit_LXR, Qt::Key_PageDown, Qt::ControlModifier);
                 w.close();
             },
             "003", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(viaEntry("mnuItem_Edit", c.act));
        EXPECT_EQ(kh().fieldByName("BH").asString(), c.current);
        // The ID after the last '=' in the follow-up query is the current customer's.
        EXPECT_EQ(records.commandText().substr(records.commandText().rfind('=') + 1),
                  kh().fieldByName("ID").asString());
        EXPECT_EQ(records.recordCount(), c.rows);
        // The list's own handler is back: moving the list moves the tabs again.
        goToCustomer("002");
        EXPECT_TRUE(records.commandText().ends_with("CustId=2"));
        goToCustomer(c.current);
    }
    // A new customer saved with 确定 is current: its tab is empty.
    ASSERT_TRUE(viaEntry("mnuItem_New", [](TfrmCustomEdit &w) {
        type(w.RzDBEdit_Name, "新公司");
        pick(w.RzDBLookupComboBox_DQ, "华南");
        w.btnOk_New->click();
    }));
    EXPECT_TRUE(records.commandText().ends_with("CustId=6"));
    EXPECT_EQ(records.recordCount(), 0);
}

TEST_F(CustomEditTest, AUserWithoutTheRightCannotOpenItByAnyRoute)
{
    struct Route
    {
        const char *name;
        std::function<void(client::TfrmMain &)> go;
    };
    const Route routes[] = {
            {"menu 增加",
             [](client::TfrmMain &m) { m.findChild<QAction *>("mnuItem_New")->trigger(); }},
            {"menu 修改",
             [](client::TfrmMain &m) { m.findChild<QAction *>("mnuItem_Edit")->trigger(); }},
            {"btnNew", [](client::TfrmMain &m) { m.findChild<QToolButton *>("btnNew")->click(); }},
            {"btnEdit",
             [](client::TfrmMain &m) { m.findChild<QToolButton *>("btnEdit")->click(); }},
            {"pop-up 增加",
             [](client::TfrmMain &m) { m.findChild<QAction *>("mnuItem_New1")->trigger(); }},
            {"pop-up 修改",
             [](client::TfrmMain &m) { m.findChild<QAction *>("mnuItem_Edit1")->trigger(); }},
            {"double-click",
             [](client::TfrmMain &m) {
                 emit m.layoutWidgets().customerGrid->recordDoubleClicked();
             }},
    };
    // Titles follow the routes one by one; double-clicking the grid opens the change dialog.
    const char *titles[] = {"基础资料增加", "基础资料修改", "基础资料增加", "基础资料修改",
                            "基础资料增加", "基础资料修改", "基础资料修改"};
    grantGroup5({"mnuItem_New"});
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "both granted" : "only 增加 granted");
        // Each pass drops the window and the global object, then opens the window again so the
        // rights rows are read anew.
        m_window.reset();
        m_global = std::make_unique<client::TGlobal>();
        // The 修改 right is added only on the second pass; rows are not deleted, so that pass has
        // both rights.
        if (granted)
            exec("insert into Sys_GroupFuncRight(CompanyCode,UserGroupNo,FuncNodeNo,ObjectName,"
                 "FuncItems,GrantDate) values('KO',5,'09','mnuItem_Edit','','2024-01-01')");
        openWindow("li", "(5)");
        for (std::size_t i = 0; i < std::size(routes); ++i) {
            SCOPED_TRACE(routes[i].name);
            QString title;
            const bool shown = inWindow([&] { routes[i].go(*m_window); },
                                        [&](TfrmCustomEdit &w) { title = w.windowTitle(); });
            // Without the 修改 right only routes whose title is 基础资料增加 may open the dialog.
            const bool mayOpen = granted || QString(titles[i]) == "基础资料增加";
            EXPECT_EQ(shown, mayOpen);
            if (shown) {
                EXPECT_EQ(title, titles[i]);
            }
            // Whether the dialog opened or not, no route may leave a pending change.
            EXPECT_EQ(kh().changeCount(), 0);
        }
    }
}

TEST_F(CustomEditTest, ChangingWithNoCustomerUnderTheCursorOpensNothing)
{
    exec("delete from KH");
    openWindow();
    // Without a current customer the change route shows no dialog, so viaEntry returns false.
    EXPECT_FALSE(viaEntry("mnuItem_Edit", [](TfrmCustomEdit &) {}));
}

/// 确定 with nothing to save still reads the customer's amounts back: the bills may have
/// changed them since the list was read.
class CustomAmountsTest : public CustomEditTest
{
protected:
    void SetUp() override
    {
        CustomEditTest::SetUp();
        // YXJE is set before the window opens, so the list reads it.
        exec("update KH set YXJE=20 where ID=1");
        openWindow();
        goToCustomer("001");
        // QMJE changes only after the list was read, standing in for bills that changed the amount
        // since then.
        exec("update KH set QMJE=120 where ID=1");
    }
    void pressOk()
    {
        // The dialog is confirmed without any edit and must close.
        ASSERT_TRUE(viaEntry("mnuItem_Edit", [](TfrmCustomEdit &w) {
            w.btnOk_New->click();
            EXPECT_FALSE(w.isVisible());
        }));
    }
};

TEST_F(CustomAmountsTest, AreReadBackWithOnlyTheCounterWritten)
{
    pressOk();
    // QMJE is read back as 120, and aSJJE comes out at 100, which is 120 minus the 20 of YXJE.
    EXPECT_DOUBLE_EQ(kh().fieldByName("QMJE").asFloat(), 120);
    EXPECT_DOUBLE_EQ(kh().fieldByName("aSJJE").asFloat(), 100);
    // The counter is the one value written back, set to 1 and stored without leaving a pending
    // change.
    EXPECT_EQ(kh().fieldByName("ITMP").asInteger(), 1);
    EXPECT_EQ(kh().changeCount(), 0);
    EXPECT_EQ(stored("ITMP", 1), "1");
    // Empty numbers of the row stay empty: the refresh wrote nothing else.
    EXPECT_EQ(stored("XYED", 1), "");
    EXPECT_TRUE(m_messages->texts().empty());
    // Only the edit dialog was shown; no other window opened.
    EXPECT_EQ(m_forms->shown(), std::vector<QString>{"frmCustomEdit"});
    // Equal amounts: nothing more is written.
    pressOk();
    EXPECT_EQ(stored("ITMP", 1), "1");
}

TEST_F(CustomAmountsTest, ARefusedRefreshIsUndoneNotLeftPending)
{
    // The server refuses every write of the counter.
    db::SqliteEngine(db::SqliteOptions{m_dir.path() + "data/001/KoData.mdb"})
            .execute("create trigger KH_ITMP_Refused before update of ITMP on KH "
                     "begin select raise(abort, 'counter locked'); end",
                     {});
    pressOk();
    // The refusal was reported (the reconcile window) and the refresh undone.
    ASSERT_EQ(m_forms->shown().size(), 2u);
    EXPECT_NE(m_forms->shown().back(), "frmCustomEdit");
    EXPECT_EQ(kh().changeCount(), 0);
    EXPECT_FALSE(kh().editing());
    // The refresh is undone in the dataset: ITMP and QMJE return to the NULL they held when the
    // list was read.
    EXPECT_TRUE(kh().fieldByName("ITMP").isNull());
    EXPECT_TRUE(kh().fieldByName("QMJE").isNull());
    EXPECT_EQ(stored("ITMP", 1), "");
    // The database keeps the 120 set in SetUp, since the refused write changed nothing there.
    EXPECT_EQ(stored("QMJE", 1), "120");
}

} // namespace
} // namespace ko::test
