/*
 * Drives the user-administration windows end to end against a seeded database: each test logs in
 * as some user, opens the user list through the same entry the main window uses, and scripts every
 * modal window and message box that appears. The fixture's run helper hands each shown dialog, by
 * its type, to the act the test gave for it, so one call can pass through the list, the edit
 * window and the group picker in the order the application opens them. MessageScript records the
 * boxes and supplies answers. Afterwards the tests compare the AppUser table, read back through
 * users(), with its earlier state. The group-window tests open TfrmUserGroupEdit directly and
 * check the AppUserGroup dataset held by m_data.
 */
#include "client/system/TfrmSysUser.h"
#include "client/system/TfrmSysUserEdit.h"
#include "client/system/TfrmUserGroupEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/forms/MultiSelectFrm.h"
#include "client/system/OpenSysUser.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ko::test {
namespace {

using client::MessageIcon;
using client::TfrmSysUser;
using client::TfrmSysUserEdit;
using client::TfrmUserGroupEdit;
using client::TMultiSelectFrm;

using Rows = std::vector<std::vector<std::string>>;

// Expected warning texts, compared verbatim with what the boxes show: the refusal to modify the
// administrator's row, the refusal to delete it, and the duplicate user-code message.
constexpr const char *NoModify = "不能修改 'SYS - 管理员' 的资料!";
constexpr const char *NoDelete = "不能删除 'SYS - 管理员' 的资料!";
constexpr const char *Taken = "【用户代码】不能重复，请重新输入！";

/// Departments 总公司 and 销售部, groups 销售组 (3) and 技术组 (5), the administrator SYS and
/// the ordinary user abc, and two rows older versions left with the administrator's code in
/// other letter cases.
class UserAccountsTest : public MainWindowTestBase
{
protected:
    // Empties the three tables and reseeds them so every test starts from the same IDs:
    // departments 1 and 2, groups 3 and 5, users 1 to 4. Tests that add rows rely on this,
    // expecting ID 5 for a new user and 6 for a new group.
    void SetUp() override
    {
        MainWindowTestBase::SetUp();
        for (const char *table : {"AppUser", "AppUserGroup", "BM"})
            exec(std::string("delete from ") + table);
        exec("insert into BM(ID,ParentCode,MC,ZT) values(1,null,'总公司',false)");
        exec("insert into BM(ID,ParentCode,MC,ZT) values(2,1,'销售部',false)");
        exec("insert into AppUserGroup(ID,gName,bmid) values(3,'销售组',2)");
        exec("insert into AppUserGroup(ID,gName,bmid) values(5,'技术组',1)");
        // gID holds the group IDs as a parenthesised, comma-separated list such as '(3)' and gName
        // the matching names; rows 3 and 4 repeat the administrator's code as 'Sys' and 'sys' so
        // the letter-case checks have rows to hit.
        for (const char *row :
             {"1,'SYS','管理员','adm','(3)','销售组'", "2,'abc','张三','pw1','(5)','技术组'",
              "3,'Sys','混写','pw2','(3)','销售组'", "4,'sys','小写','pw3','(3)','销售组'"})
            exec(std::string("insert into AppUser(ID,uCode,uName,uPassword,gID,gName) values(")
                 + row + ")");
    }

    // Every login shares ID 1 and groups '(3)' and differs only in its code, so the password test
    // shows that only the exact code 'SYS' counts as the administrator, not 'Sys' or 'sys'.
    void logIn(const QString &code) { m_global->SetLoggedInUser(1, code, "测试员", "", "(3)"); }

    /// Opens the user list as the main window does and hands each window to its act; the
    /// names of the windows shown.
    std::vector<QString> run(const std::function<void(TfrmSysUser &)> &list,
                             const std::function<void(TfrmSysUserEdit &)> &edit = {},
                             const std::function<void(TMultiSelectFrm &)> &picker = {})
    {
        // Called for each modal dialog as it is shown; a dialog whose type matches no act, or
        // whose act was left empty, gets nothing from this script.
        client::ModalFormScript script([&](QDialog &form) {
            if (auto *l = qobject_cast<TfrmSysUser *>(&form); l && list)
                list(*l);
            else if (auto *e = qobject_cast<TfrmSysUserEdit *>(&form); e && edit)
                edit(*e);
            else if (auto *p = qobject_cast<TMultiSelectFrm *>(&form); p && picker)
                picker(*p);
        });
        // Nested windows open from inside the list's act, so they are all reached through this one
        // call; shown() then gives the object names of the dialogs in opening order, for example
        // frmSysUser then frmSysUserEdit.
        client::OpenSysUser(nullptr);
        return script.shown();
    }

    // An ASSERT inside a void helper ends only this helper, not the calling test, so a missing
    // code is reported with the code and the test goes on.
    static void select(TfrmSysUser &l, const char *code)
    {
        ASSERT_TRUE(l.ListDataSet->locate("uCode", {Value(std::string(code))})) << code;
    }

    // Replaces the text as a user would: select all and delete, then one key press per character
    // carrying only its text and key code 0, so characters such as 李四 arrive without a matching
    // key. An empty text leaves the edit cleared.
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

    /// Chooses an entry of a drop-down list as a click on it does.
    static void choose(QComboBox *box, const QString &text)
    {
        // findText gives -1 when the entry is absent, which fails the assertion below.
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, the signal Qt sends for a user's choice,
        // so it is emitted by hand for handlers tied to it.
        emit box->activated(i);
    }

    /// Checks the groups named in the picker and confirms.
    static void pick(TMultiSelectFrm &p, const QStringList &groups)
    {
        // Each entry reads as a name followed by its ID in parentheses, e.g. '技术组(5)', and the
        // name is the text before '('; entries not named are unchecked, so exactly the given set
        // ends up checked.
        auto *list = p.findChild<QListWidget *>("CheckListBoxItem");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const QString name = item->text().left(item->text().indexOf('('));
            item->setCheckState(groups.contains(name) ? Qt::Checked : Qt::Unchecked);
        }
        p.findChild<QPushButton *>("btnOk")->click();
    }

    // Returns the full texts of the checked entries, ID included, e.g. '技术组(5)'; a missing list
    // yields an empty result instead of a failure.
    static QStringList checkedIn(TMultiSelectFrm &p)
    {
        QStringList out;
        auto *list = p.findChild<QListWidget *>("CheckListBoxItem");
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                out << list->item(i)->text();
        return out;
    }

    // Reads AppUser ordered by ID with every value as text, so rows compare as plain strings, e.g.
    // {"2","abc","张三","pw1","(3)","销售组"}.
    Rows users()
    {
        Rows rows;
        for (const auto &row :
             query("select ID,uCode,uName,uPassword,gID,gName from AppUser order by ID").rows) {
            std::vector<std::string> r;
            for (const auto &v : row)
                r.push_back(v.toText());
            rows.push_back(r);
        }
        return rows;
    }
};

// Tries each way of opening or deleting a row carrying the administrator's code, in each letter
// case, logged in both as SYS and as abc; every attempt must show exactly one warning in the list
// window, open no edit window and leave the table unchanged.
TEST_F(UserAccountsTest, TheAdministratorsRowIsNeitherOpenedNorDeletedInAnyLetterCase)
{
    enum class Act { Modify, DoubleClick, Delete };
    struct Case
    {
        const char *code;
        Act act;
        const char *message;
    };
    const Case cases[] = {
            {"SYS", Act::Modify, NoModify},      {"Sys", Act::Modify, NoModify},
            {"sys", Act::DoubleClick, NoModify}, {"SYS", Act::DoubleClick, NoModify},
            {"SYS", Act::Delete, NoDelete},      {"Sys", Act::Delete, NoDelete},
            {"sys", Act::Delete, NoDelete},
    };
    const Rows before = users();
    for (const char *login : {"SYS", "abc"}) {
        logIn(login);
        for (const Case &c : cases) {
            // The trace names the login, the code and the act's number: 0 modify, 1 double-click,
            // 2 delete.
            SCOPED_TRACE(std::string(login) + " " + c.code + " " + std::to_string(int(c.act)));
            // A Yes would delete, should the refusal not come first.
            client::MessageScript messages([](const client::MessageBoxRequest &r) {
                return r.buttons == client::MessageButtons::YesNo ? client::MessageAnswer::Yes
                                                                  : r.defaultAnswer;
            });
            const auto shown = run([&](TfrmSysUser &l) {
                select(l, c.code);
                switch (c.act) {
                case Act::Modify:
                    l.aModify->trigger();
                    break;
                case Act::DoubleClick:
                    l.DBGrid1DblClick();
                    break;
                case Act::Delete:
                    l.aDel->trigger();
                    break;
                }
            });
            // Only the list was shown, so the edit window never opened.
            EXPECT_EQ(shown, std::vector<QString>{"frmSysUser"});
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text, c.message);
            EXPECT_EQ(messages.shown()[0].caption, "用户管理");
            EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Warning);
            // Compared with the rows read before both loops, so a change made by any earlier case
            // also fails every later one.
            EXPECT_EQ(users(), before);
        }
    }
}

// For an ordinary row both paths go through: the double-click opens the edit window on abc, and
// the delete confirmation answered Yes removes it, leaving three of the four rows.
TEST_F(UserAccountsTest, AnOrdinaryRowIsOpenedByDoubleClickAndDeleted)
{
    logIn("abc");
    client::MessageScript messages;
    messages.answer(client::MessageAnswer::Yes);
    QString opened;
    const auto shown = run(
            [&](TfrmSysUser &l) {
                select(l, "abc");
                l.DBGrid1DblClick();
                // The row is located again after the edit window closes, so the delete acts on abc
                // wherever the cursor was left.
                select(l, "abc");
                l.aDel->trigger();
            },
            [&](TfrmSysUserEdit &e) { opened = e.RzDBEdit_Name->text(); });
    EXPECT_EQ(shown, (std::vector<QString>{"frmSysUser", "frmSysUserEdit"}));
    EXPECT_EQ(opened, "张三");
    EXPECT_EQ(messages.texts(), std::vector<QString>{"确定要删除此项资料吗?"});
    EXPECT_EQ(users().size(), 3u);
    for (const auto &row : users())
        EXPECT_NE(row.at(1), "abc");
}

// Only the login 'SYS' sees the password column, edit and label; 'Sys', 'sys' and 'abc' see none
// of them.
TEST_F(UserAccountsTest, OnlyTheAdministratorHimselfSeesAndSetsPasswords)
{
    struct Case
    {
        const char *login;
        bool sees;
    };
    for (const Case c :
         {Case{"SYS", true}, Case{"Sys", false}, Case{"sys", false}, Case{"abc", false}}) {
        SCOPED_TRACE(c.login);
        logIn(c.login);
        // Each flag starts at the opposite of the expected value, so a window that never opened
        // fails the check instead of passing by default.
        bool column = !c.sees;
        bool edit = !c.sees;
        bool label = !c.sees;
        run(
                [&](TfrmSysUser &l) {
                    EXPECT_EQ(l.windowTitle(), "用户管理");
                    QStringList titles;
                    for (client::DbGridColumn *col : l.DBGrid1->columns()) {
                        titles << col->title();
                        if (col->fieldName() == "uPassword")
                            column = col->isVisible();
                    }
                    // The titles are the same for every login, the password column included; only
                    // its visibility differs.
                    EXPECT_EQ(titles, (QStringList{"用户代码", "用户名称", "用户密码", "用户组"}));
                    select(l, "abc");
                    l.aModify->trigger();
                },
                [&](TfrmSysUserEdit &e) {
                    edit = e.RzDBEdit_Password->isVisible();
                    label = e.Label_Password->isVisible();
                });
        EXPECT_EQ(column, c.sees);
        EXPECT_EQ(edit, c.sees);
        EXPECT_EQ(label, c.sees);
    }
}

// For abc no password edit is shown and an empty password is stored; for SYS the typed 'x1' is
// stored. In both cases the first OK without groups is refused, the picker then sets groups 3 and
// 5, and the second OK saves and closes.
TEST_F(UserAccountsTest, ANewUserGetsTheGroupsPickedAndAPasswordOnlyFromTheAdministrator)
{
    struct Case
    {
        const char *login;
        const char *typed; // into the password edit when it is shown
        const char *stored;
    };
    for (const Case c : {Case{"abc", "", ""}, Case{"SYS", "x1", "x1"}}) {
        SCOPED_TRACE(c.login);
        logIn(c.login);
        // Removes the row saved by the previous iteration so the new row again gets ID 5.
        exec("delete from AppUser where ID = 5");
        client::MessageScript messages;
        QString shownGroups;
        run([&](TfrmSysUser &l) { l.aNew->trigger(); },
            [&](TfrmSysUserEdit &e) {
                EXPECT_EQ(e.EditDataSet->fieldByName("ID").asInteger(), 5);
                type(e.RzDBEdit_Code, "xyz");
                type(e.RzDBEdit_Name, "李四");
                if (e.RzDBEdit_Password->isVisible())
                    type(e.RzDBEdit_Password, c.typed);
                // The names are not typed: only the picker writes them, with the IDs.
                EXPECT_TRUE(e.RzDBButtonEdit_Group->isReadOnly());
                // First OK with no group: refused with the one message checked below, and the
                // window stays open.
                e.btnOk_New->click();
                e.RzDBButtonEdit_Group->button()->click();
                shownGroups = e.RzDBButtonEdit_Group->text();
                e.btnOk_New->click();
                EXPECT_FALSE(e.isVisible());
            },
            [&](TMultiSelectFrm &p) {
                // A new row starts with no group checked.
                EXPECT_TRUE(checkedIn(p).isEmpty());
                pick(p, {"销售组", "技术组"});
            });
        EXPECT_EQ(messages.texts(), std::vector<QString>{"'用户组'未录入, 请继续录入!"});
        // Names are joined by commas in the picker's order, while the IDs go to gID as '(3,5)'.
        EXPECT_EQ(shownGroups, "销售组,技术组");
        EXPECT_EQ(users().back(), (std::vector<std::string>{"5", "xyz", "李四", c.stored, "(3,5)",
                                                            "销售组,技术组"}));
    }
}

// The picker opens with the row's own groups checked, and confirming rewrites both gID and gName:
// abc starts with group 5, which is preselected, and picking only 销售组 stores '(3)' and '销售组'.
TEST_F(UserAccountsTest, ThePickerStartsFromTheRowsGroupsAndRewritesIDsAndNames)
{
    logIn("SYS");
    QStringList preselected;
    run(
            [&](TfrmSysUser &l) {
                select(l, "abc");
                l.aModify->trigger();
            },
            [&](TfrmSysUserEdit &e) {
                e.RzDBButtonEdit_Group->button()->click();
                // Right after the picker closes, the edit dataset already holds the new ID list
                // and names, before OK saves them.
                EXPECT_EQ(e.EditDataSet->fieldByName("gID").asString(), "(3)");
                EXPECT_EQ(e.RzDBButtonEdit_Group->text(), "销售组");
                e.btnOk_New->click();
            },
            [&](TMultiSelectFrm &p) {
                preselected = checkedIn(p);
                pick(p, {"销售组"});
            });
    EXPECT_EQ(preselected, QStringList{"技术组(5)"});
    EXPECT_EQ(users().at(1),
              (std::vector<std::string>{"2", "abc", "张三", "pw1", "(3)", "销售组"}));
}

// Worked case: '(5,1=1) or 1=1' contains only one whole-number entry, 5, so the picker preselects
// group 5 and, confirmed unchanged, writes '(5)' to both the edit dataset and the table.
TEST_F(UserAccountsTest, AGroupListThatIsNotAllIntegersIsWrittenBackAsOne)
{
    // The list goes verbatim into the rights queries: the picker keeps only whole numbers.
    exec("update AppUser set gID = '(5,1=1) or 1=1' where ID = 2");
    logIn("SYS");
    QStringList preselected;
    std::string written;
    run(
            [&](TfrmSysUser &l) {
                select(l, "abc");
                l.aModify->trigger();
            },
            [&](TfrmSysUserEdit &e) {
                e.RzDBButtonEdit_Group->button()->click();
                written = e.EditDataSet->fieldByName("gID").asString();
                e.btnOk_New->click();
            },
            [&](TMultiSelectFrm &p) {
                preselected = checkedIn(p);
                p.findChild<QPushButton *>("btnOk")->click();
            });
    EXPECT_EQ(preselected, QStringList{"技术组(5)"});
    EXPECT_EQ(written, "(5)");
    EXPECT_EQ(users().at(1).at(4), "(5)");
}

// With abc present, new rows coded abc, ABC or aBc are refused and abd is saved; the row abc
// itself may be recased to ABC.
TEST_F(UserAccountsTest, UserCodesAreUniqueWithoutRegardToLetterCase)
{
    struct Case
    {
        const char *existing; // the row opened; null: a new row
        const char *code;
        bool taken;
    };
    const Case cases[] = {
            {nullptr, "abc", true},  {nullptr, "ABC", true}, {nullptr, "aBc", true},
            {nullptr, "abd", false}, {"abc", "ABC", false}, // its own code in other letters
    };
    logIn("SYS");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // These two statements undo the previous case: a saved new row is removed and a recased
        // row gets its code abc back.
        exec("delete from AppUser where ID = 5");
        exec("update AppUser set uCode = 'abc' where ID = 2");
        client::MessageScript messages;
        run(
                [&](TfrmSysUser &l) {
                    if (c.existing) {
                        select(l, c.existing);
                        l.aModify->trigger();
                    } else {
                        l.aNew->trigger();
                    }
                },
                [&](TfrmSysUserEdit &e) {
                    type(e.RzDBEdit_Code, c.code);
                    type(e.RzDBEdit_Name, "某人");
                    // gName is set directly, so the missing-group refusal does not occur and only
                    // the code check decides.
                    e.EditDataSet->fieldByName("gName").setAsString("技术组");
                    e.btnOk_New->click();
                    EXPECT_EQ(e.isVisible(), c.taken);
                });
        EXPECT_EQ(messages.texts(), c.taken ? std::vector<QString>{Taken} : std::vector<QString>{});
        std::vector<std::string> codes;
        for (const auto &row : users())
            codes.push_back(row.at(1));
        // Refused, the list keeps its one abc; saved, the code is stored as typed.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), std::string(c.code)),
                  c.taken ? (std::string(c.code) == "abc" ? 1 : 0) : 1);
        // A saved new row makes five rows; a refusal, or a modified existing row, keeps four.
        EXPECT_EQ(codes.size(), c.existing || c.taken ? 4u : 5u);
    }
}

// No row but the administrator's may take the code SYS in any letter case, nor ' sYs' with a
// leading space, whoever is logged in and whether the row is new or renamed. The refusal shows
// ReservedCodeText and leaves the table unchanged, while 'sysop', which only begins with those
// letters, is saved.
TEST_F(UserAccountsTest, NoOtherRowTakesTheAdministratorsCode)
{
    struct Case
    {
        const char *login;
        const char *existing; // the row renamed; null: a new row
        const char *code;
        bool refused;
    };
    const Case cases[] = {
            {"abc", nullptr, "SYS", true},    {"abc", nullptr, "sys", true},
            {"abc", nullptr, " sYs", true},   {"abc", "abc", "Sys", true},
            {"SYS", nullptr, "SYS", true},    {"SYS", "abc", "SYS", true},
            {"abc", nullptr, "sysop", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.login) + " " + c.code);
        logIn(c.login);
        // Removes the row saved by an earlier case so that before holds the four seeded rows.
        exec("delete from AppUser where ID = 5");
        const Rows before = users();
        client::MessageScript messages;
        run(
                [&](TfrmSysUser &l) {
                    if (c.existing) {
                        select(l, c.existing);
                        l.aModify->trigger();
                    } else {
                        l.aNew->trigger();
                    }
                },
                [&](TfrmSysUserEdit &e) {
                    type(e.RzDBEdit_Code, c.code);
                    type(e.RzDBEdit_Name, "某人");
                    e.EditDataSet->fieldByName("gName").setAsString("技术组");
                    e.btnOk_New->click();
                    EXPECT_EQ(e.isVisible(), c.refused);
                });
        if (c.refused) {
            EXPECT_EQ(messages.texts(),
                      std::vector<QString>{QString::fromUtf8(TfrmSysUserEdit::ReservedCodeText)});
            EXPECT_EQ(users(), before);
        } else {
            EXPECT_TRUE(messages.texts().empty());
            EXPECT_EQ(users().back().at(1), c.code);
        }
    }
}

// Moving back from abc in the edit window reaches the administrator's row; editing its name and
// groups and pressing OK must only show boxes, one or more, each with the no-modify warning, and
// leave the table unchanged.
TEST_F(UserAccountsTest, StepingOntoTheAdministratorsRowInTheEditWindowChangesNothing)
{
    logIn("abc");
    client::MessageScript messages;
    const Rows before = users();
    run(
            [&](TfrmSysUser &l) {
                select(l, "abc");
                l.aModify->trigger();
            },
            [&](TfrmSysUserEdit &e) {
                // Prior from abc, ID 2, lands on SYS, ID 1, as the next assertion confirms.
                e.btnPrior_New->click();
                ASSERT_EQ(e.RzDBEdit_Code->text(), "SYS");
                type(e.RzDBEdit_Name, "夺权");
                e.RzDBButtonEdit_Group->button()->click();
                e.btnOk_New->click();
            },
            [&](TMultiSelectFrm &p) { pick(p, {"技术组"}); });
    ASSERT_FALSE(messages.texts().empty());
    for (const QString &text : messages.texts())
        EXPECT_EQ(text, NoModify);
    EXPECT_EQ(users(), before);
}

// Adding a group: OK is refused first for the missing name and then for the missing department,
// and succeeds once both are set. The lookup offers both seeded departments, sorted before
// comparing so their order is free. The new group gets ID 6 and shows its department in field mc
// of the open AppUserGroup dataset; the second half moves group 3 and checks that mc changes at
// once.
TEST_F(UserAccountsTest, TheGroupWindowNeedsANameAndADepartmentAndRefreshesTheGroups)
{
    logIn("SYS");
    // Opened before the window so the test can read, afterwards, the rows and department names the
    // window leaves in it.
    client::ClientDataSet &groups = m_data->dataSet("AppUserGroup");
    groups.open();
    client::MessageScript messages;
    QStringList departments;
    client::ModalFormScript script([&](QDialog &form) {
        auto *g = qobject_cast<TfrmUserGroupEdit *>(&form);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->windowTitle(), "用户组别");
        EXPECT_TRUE(m_data->dataSet("Bm").isOpen());
        for (int i = 0; i < g->RzDBLookupComboBox_Bm->count(); ++i)
            departments << g->RzDBLookupComboBox_Bm->itemText(i);
        g->btnOk_New->click();
        type(g->RzDBEdit_Name, "财务组");
        g->btnOk_New->click();
        choose(g->RzDBLookupComboBox_Bm, "销售部");
        g->btnOk_New->click();
        EXPECT_FALSE(g->isVisible());
    });
    // 'A' opens the window to add a group; here it returns true after a confirmed save, while the
    // cancel test below gets false.
    EXPECT_TRUE(client::OpenUserGroupEdit("A"));
    departments.sort();
    EXPECT_EQ(departments, (QStringList{"总公司", "销售部"}));
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"'用户组别'未录入, 请继续录入!",
                                                      "'所属部门'未录入, 请继续录入!"}));
    EXPECT_EQ(query("select ID, gName, bmid from AppUserGroup where gName='财务组'").rows.size(),
              1u);
    ASSERT_TRUE(groups.locate("gName", {Value(std::string("财务组"))}));
    EXPECT_EQ(groups.fieldByName("mc").asString(), "销售部");
    EXPECT_EQ(groups.fieldByName("ID").asInteger(), 6);

    // Moved to another department, the list names the new one at once.
    ASSERT_TRUE(groups.locate("ID", {Value(std::int64_t(3))}));
    client::ModalFormScript modify([&](QDialog &form) {
        auto *g = qobject_cast<TfrmUserGroupEdit *>(&form);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->RzDBEdit_Name->text(), "销售组");
        choose(g->RzDBLookupComboBox_Bm, "总公司");
        g->btnOk_New->click();
    });
    // 'M' opens the window on the dataset's current row, group 3 located above, as the name check
    // inside confirms.
    EXPECT_TRUE(client::OpenUserGroupEdit("M"));
    EXPECT_EQ(groups.fieldByName("ID").asInteger(), 3);
    EXPECT_EQ(groups.fieldByName("mc").asString(), "总公司");
}

// btnInsert_New saves the entered group before Cancel closes the window, so the call returns
// false, yet 财务组 is listed with its department, no message is shown and the dataset holds three
// rows: the two seeded groups and the new one.
TEST_F(UserAccountsTest, AGroupSavedBeforeACancelIsListedWithItsDepartment)
{
    logIn("SYS");
    client::ClientDataSet &groups = m_data->dataSet("AppUserGroup");
    groups.open();
    client::MessageScript messages;
    client::ModalFormScript script([&](QDialog &form) {
        auto *g = qobject_cast<TfrmUserGroupEdit *>(&form);
        ASSERT_NE(g, nullptr);
        type(g->RzDBEdit_Name, "财务组");
        choose(g->RzDBLookupComboBox_Bm, "销售部");
        g->btnInsert_New->click();
        g->btnCancel_New->click();
    });
    EXPECT_FALSE(client::OpenUserGroupEdit("A"));
    EXPECT_TRUE(messages.texts().empty());
    ASSERT_TRUE(groups.locate("gName", {Value(std::string("财务组"))}));
    EXPECT_EQ(groups.fieldByName("mc").asString(), "销售部");
    EXPECT_EQ(groups.recordCount(), 3);
}

// Through the main window's mnuUser action, enabled for SYS, the list opens holding all four
// seeded users.
TEST_F(UserAccountsTest, TheMainWindowsEntryOpensTheUserList)
{
    openWindow("SYS");
    QAction *entry = m_window->findChild<QAction *>("mnuUser");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    int rows = 0;
    client::ModalFormScript script([&](QDialog &form) {
        if (auto *l = qobject_cast<TfrmSysUser *>(&form))
            rows = l->ListDataSet ? l->ListDataSet->recordCount() : -1;
    });
    entry->trigger();
    EXPECT_EQ(script.shown(), std::vector<QString>{"frmSysUser"});
    EXPECT_EQ(rows, 4);
}

} // namespace
} // namespace ko::test
