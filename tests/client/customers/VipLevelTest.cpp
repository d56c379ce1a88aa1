/*
 * Drives the member-level list and its edit window through real modal dialogs. SetUp resets the
 * server to three levels: one is referenced by a customer (KH), one by a member (VIP) and one by
 * nobody. The tests check the list's layout, its refusal to delete a referenced level, the name
 * checks in the edit window, and that a level added from the customer edit window shows up in that
 * window's lookup. Each dialog is reached through a ModalFormScript, whose callback runs once the
 * dialog is shown. The script must therefore exist before the call that opens the form, and
 * scripts nest when one dialog opens another.
 */
#include "client/customers/OpenVipLevel.h"
#include "client/customers/TfrmCustomEdit.h"
#include "client/customers/TfrmVipLevel.h"
#include "client/customers/TfrmVipLevelEdit.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace ko;
using namespace ko::test;
using client::TfrmVipLevel;
using client::TfrmVipLevelEdit;

namespace {

/// The main window over the demonstration customers, with three member levels: 金卡 given to
/// a customer, 银卡 to a member, 铜卡 to nobody.
class VipLevelTest : public MainWindowTestBase
{
protected:
    void SetUp() override
    {
        MainWindowTestBase::SetUp();
        // Both tables are emptied first so IDs 1 to 3 are the only levels, and a level added later
        // takes ID 4.
        exec("delete from VIPLevel");
        exec("delete from VIP");
        exec("insert into VIPLevel(ID,LevelName,ZK,MinJF,MaxJF) values(1,'金卡',0.9,100,999)");
        exec("insert into VIPLevel(ID,LevelName,ZK,MinJF,MaxJF) values(2,'银卡',0.95,50,99)");
        exec("insert into VIPLevel(ID,LevelName,ZK,MinJF,MaxJF) values(3,'铜卡',1,0,49)");
        // Clearing every customer's level before pointing customer 1 at level 1 leaves level 3
        // referenced by no one; the deletion test relies on that.
        exec("update KH set LevelID = null");
        exec("update KH set LevelID = 1 where ID = 1");
        exec("insert into VIP(ID,VIPID,VIPName,LevelID) values(1,1,'会员甲',2)");
    }

    /// Opens the level list as its opener does and runs `act` in it once it is on screen.
    void inList(const std::function<void(TfrmVipLevel &)> &act, const QString &caption = {})
    {
        // Records whether the callback ever matched the list, so a test whose list never opened
        // fails instead of passing with no expectations run.
        bool shown = false;
        // Other dialogs reaching this script fail the qobject_cast and are passed over without
        // running `act`.
        client::ModalFormScript script([&](QDialog &form) {
            if (auto *list = qobject_cast<TfrmVipLevel *>(&form)) {
                shown = true;
                act(*list);
            }
        });
        client::OpenVipLevel(caption);
        EXPECT_TRUE(shown);
    }

    /// Runs `act` in the edit window the list's `action` opens.
    static void inEdit(QAction *action, const std::function<void(TfrmVipLevelEdit &)> &act)
    {
        client::ModalFormScript script([&](QDialog &form) {
            if (auto *edit = qobject_cast<TfrmVipLevelEdit *>(&form))
                act(*edit);
        });
        // The trigger runs while `script` is still in scope, so the edit dialog it opens is handed
        // to `act`.
        action->trigger();
    }

    // Clears the line edit with select-all and Delete, then sends each character as a KeyPress
    // with key code 0 and the character as its text. Characters that have no Qt key, such as
    // Chinese ones, still arrive as typed text.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }

    std::vector<std::string> storedNames()
    {
        std::vector<std::string> names;
        // The names are read from the server, ordered by ID, so the check does not depend on what
        // the grid shows.
        for (const auto &row : query("select LevelName from VIPLevel order by ID").rows)
            names.push_back(row.at(0).toText());
        return names;
    }
};

TEST_F(VipLevelTest, TheListShowsTheLevelsWithItsOwnColumnsAndButtons)
{
    inList([](TfrmVipLevel &l) {
        EXPECT_EQ(l.windowTitle(), "会员等级");
        EXPECT_EQ(l.Label1->text(), "会员等级");
        EXPECT_TRUE(l.btnDel->isVisible());
        EXPECT_TRUE(l.btnTotal->isVisible());
        EXPECT_EQ(l.btnTotal->text(), "积分");
        EXPECT_EQ(l.btnModify->text(), "编辑");
        // The status tab bar is hidden in this list.
        EXPECT_FALSE(l.TabStatus->isVisible());
        QStringList columns;
        // Each column is flattened to "field title width", so order, captions and widths are all
        // compared in one expectation.
        for (client::DbGridColumn *c : l.DBGrid1->columns())
            columns << c->fieldName() + " " + c->title() + " " + QString::number(c->width());
        EXPECT_EQ(columns, (QStringList{"ID 编号 50", "LevelName 等级名称 149", "ZK 折扣 75",
                                        "MinJF 积分区间(小) 138", "MaxJF 积分区间(大) 130"}));
        ASSERT_TRUE(l.ListDataSet);
        // The three levels inserted by SetUp.
        EXPECT_EQ(l.ListDataSet->recordCount(), 3);
    });
}

TEST_F(VipLevelTest, ALevelInUseIsNotDeleted)
{
    struct Case
    {
        int id;
        std::vector<std::string> left;
        std::vector<QString> messages;
    };
    // Level 1 is used by customer 1 and level 2 by member 1, so both deletions are refused and all
    // names stay. Level 3 is unused, so the confirmation prompt appears and it is removed.
    const Case cases[] = {
            {1, {"金卡", "银卡", "铜卡"}, {"会员等级被【客户，会员】引用,不能删除！"}},
            {2, {"金卡", "银卡", "铜卡"}, {"会员等级被【客户，会员】引用,不能删除！"}},
            {3, {"金卡", "银卡"}, {"确定要删除此项资料吗?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh MessageScript for each case, so each case's message list starts empty.
        client::MessageScript messages;
        // Only the unused level reaches the confirmation prompt, so only that case scripts a Yes
        // answer; a refused deletion shows its message before any prompt.
        if (c.id == 3)
            messages.answer(client::MessageAnswer::Yes);
        inList([&](TfrmVipLevel &l) {
            // Makes the level the current row, because aDel acts on the current row.
            ASSERT_TRUE(l.ListDataSet->locate("ID", {Value(std::int64_t(c.id))}));
            l.aDel->trigger();
        });
        // The whole sequence is compared, so an extra confirmation prompt before a refusal would
        // fail here.
        EXPECT_EQ(messages.texts(), c.messages);
        if (c.id != 3) {
            EXPECT_EQ(messages.shown().at(0).caption, "资料删除失败");
        }
        // The rows are read back from the server, so a deletion only shown in the grid would not
        // pass.
        EXPECT_EQ(storedNames(), c.left);
    }
}

TEST_F(VipLevelTest, TheEditWindowNamesTheLevelAndRefusesATakenName)
{
    client::MessageScript messages;
    inList([&](TfrmVipLevel &l) {
        inEdit(l.aNew, [&](TfrmVipLevelEdit &e) {
            EXPECT_EQ(e.windowTitle(), "会员等级");
            EXPECT_FALSE(e.RzDBEdit_ID->isVisible());
            // The new record already holds ID 4 while its ID edit stays hidden.
            EXPECT_EQ(e.EditDataSet->fieldByName("ID").asInteger(), 4);
            // OK with an empty name raises the first expected message and leaves the window open.
            e.btnOk_New->click();
            type(e.RzDBEdit_LevelName, "银卡");
            // "银卡" belongs to level 2, so this OK raises the duplicate message and the window
            // stays open.
            e.btnOk_New->click();
            type(e.RzDBEdit_LevelName, "钻石卡");
            type(e.RzDBEdit_ZK, "0.8");
            type(e.RzDBEdit_MinJF, "1000");
            // A valid name, discount and lower bound let OK save and close the window.
            e.btnOk_New->click();
            EXPECT_FALSE(e.isVisible());
        });
        // The list now holds the new level as a fourth row.
        EXPECT_EQ(l.ListDataSet->recordCount(), 4);
        // Its own name again is no duplicate.
        ASSERT_TRUE(l.ListDataSet->locate("ID", {Value(std::int64_t(2))}));
        inEdit(l.aModify, [&](TfrmVipLevelEdit &e) {
            EXPECT_EQ(e.RzDBEdit_LevelName->text(), "银卡");
            // Lowers level 2's upper bound from 99 to 98 while its name stays the same.
            type(e.RzDBEdit_MaxJF, "98");
            e.btnOk_New->click();
            EXPECT_FALSE(e.isVisible());
        });
    });
    // Exactly one message per refused OK; neither successful save shows anything.
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"'等级名称'未录入, 请继续录入!",
                                                      "【等级名称】不能重复，请重新输入！"}));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"金卡", "银卡", "铜卡", "钻石卡"}));
    // Column 1 of this query is MinJF, so the check reads back the typed 1000.
    EXPECT_EQ(query("select ZK, MinJF from VIPLevel where ID = 4").rows.at(0).at(1).toText(),
              "1000");
    EXPECT_EQ(query("select MaxJF from VIPLevel where ID = 2").rows.at(0).at(0).toText(), "98");
}

TEST_F(VipLevelTest, ALevelAddedFromTheCustomerWindowIsOfferedAtOnce)
{
    openWindow();
    // Makes customer 001 current, so mnuItem_Edit opens the edit window for the customer whose
    // LevelID is read at the end.
    goToCustomer("001");
    bool listShown = false;
    m_forms.reset(); // the script before goes first, or it would uninstall the new one
    // The outer script answers the customer edit window; inside its callback a second script
    // answers the level list that btnVipLevel opens.
    m_forms = std::make_unique<client::ModalFormScript>([&](QDialog &form) {
        auto *customer = qobject_cast<client::TfrmCustomEdit *>(&form);
        if (!customer)
            return;
        // `inner` lives only while the customer window's callback runs, so it only handles dialogs
        // opened from that window.
        client::ModalFormScript inner([&](QDialog &shown) {
            auto *list = qobject_cast<TfrmVipLevel *>(&shown);
            if (!list)
                return;
            listShown = true;
            // Opened from the customer window, the list shows the caption "折扣等级" instead of the
            // one the first test sees.
            EXPECT_EQ(list->windowTitle(), "折扣等级");
            EXPECT_EQ(list->Label1->text(), "折扣等级");
            inEdit(list->aNew, [&](TfrmVipLevelEdit &e) {
                type(e.RzDBEdit_LevelName, "钻石卡");
                e.btnOk_New->click();
            });
        });
        customer->btnVipLevel->click();
        client::DbLookupComboBox *levels = customer->RzDBLookupComboBox_Level;
        // The new level must already be in the lookup, without reopening the customer window; the
        // ASSERT stops the callback if it is missing.
        const int at = levels->findText("钻石卡");
        ASSERT_GE(at, 0);
        levels->setCurrentIndex(at);
        // Qt emits activated only for user interaction, not for setCurrentIndex, so the signal is
        // emitted here to act as the user's choice.
        emit levels->activated(at);
        customer->btnOk_New->click();
    });
    m_window->findChild<QAction *>("mnuItem_Edit")->trigger();
    EXPECT_TRUE(listShown);
    // The customer now points at the level just added, whose ID is 4.
    EXPECT_EQ(query("select LevelID from KH where BH = '001'").rows.at(0).at(0).toText(), "4");
    // The whole flow shows no message box.
    EXPECT_TRUE(m_messages->texts().empty());
}

} // namespace
