/*
 * Tests the 权限分配 screen (TfrmPopedom) as OpenPopedom shows it. Choosing a group in the shared
 * AppUserGroup dataset fills the function tree fcTreeView1 from that group's Sys_GroupFuncRight
 * rows. Selecting a node fills the item tree fcTreeView2. Ticks spread through both trees by fixed
 * rules, btnApply writes the ticked functions back, and aDeleteGroup removes a group with its
 * rights. The fixture resets users, groups and rights and adds a function 0199 with two-level
 * items. run() drives the modal screen, and SQLite triggers written straight into the data file
 * force server failures.
 */
#include "client/system/TfrmPopedom.h"

#include "client/data/ClientDataSet.h"
#include "client/session/SystemFunctionRight.h"
#include "client/system/OpenPopedom.h"
#include "client/system/RightsTreeRoutines.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "db/SqliteEngine.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/session/LoginTestBase.h"

#include <QAction>
#include <QDate>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ko::test {
namespace {

using client::MessageAnswer;
using client::TfrmPopedom;
using Keys = std::set<QString>;

// The full item list of the 基本资料 functions, in stored order and letter case. It is what a leaf of
// that kind gets when ticked whole.
constexpr const char *AllBaseItems = "Browse,Add,Modify,Delete,Print,Export";

/// Groups 销售组 (3) and 技术组 (5); 销售组 holds 基本资料 (0102) with two items written in other
/// letter cases. A test function 0199 under 基础资料 has items in two levels (A > A1, A2; B) of
/// an object type with a quote in its name.
class PopedomTest : public LoginTestBase
{
protected:
    // Old users, groups and rights are deleted before the inserts so each test starts from the
    // same rows. Both groups hang on the smallest BM ID. The object type Tst'Q has its quote
    // doubled inside the SQL.
    void SetUp() override
    {
        LoginTestBase::SetUp();
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        m_global->SetLoggedInUser(1, "SYS", "管理员", "", "(1)");
        for (const char *table : {"AppUser", "AppUserGroup", "Sys_GroupFuncRight"})
            exec(std::string("delete from ") + table);
        exec("insert into AppUserGroup(ID,gName,bmid) select 3,'销售组',min(ID) from BM");
        exec("insert into AppUserGroup(ID,gName,bmid) select 5,'技术组',min(ID) from BM");
        exec("insert into AppUser(ID,uCode,uName,uPassword,gID,gName) "
             "values(1,'SYS','管理员','','(1)','')");
        exec("insert into Sys_FuncTree_erp(FuncNodeNo,FuncNodeName,PrevNodeNo,ObjectType,"
             "ObjectName) values('0199','测试功能','01','Tst''Q','mnuTest')");
        for (const char *item :
             {"'A','甲','',''", "'A1','甲一','A','说明'", "'A2','甲二','A',''", "'B','乙','',''"})
            exec(std::string("insert into Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName,"
                             "PrevItemNo,FuncItemDesc) values('Tst''Q','01',")
                 + item + ")");
        grant(3, "0102", "mnuBase", "browse,ADD");
    }

    // Inserts one Sys_GroupFuncRight row positionally, with company KO and a fixed old grant date.
    // That date tells seeded rows from saved ones, which get today's date.
    void grant(int group, const char *node, const char *object, const char *items)
    {
        exec("insert into Sys_GroupFuncRight values('KO'," + std::to_string(group) + ",'" + node
             + "','" + object + "','" + items + "','2020-01-01')");
    }

    // A separate engine opened on the act's data file lets a trigger be added underneath the
    // client's own connection.
    void onFile(const std::string &statement)
    {
        db::SqliteEngine(db::SqliteOptions{m_dir.path() + "data/001/KoData.mdb"})
                .execute(statement, {});
    }

    /// Opens the screen as the main window does and hands it to `act`.
    std::vector<QString> run(const std::function<void(TfrmPopedom &)> &act)
    {
        // Only the TfrmPopedom dialog is handed to act; other dialogs pass untouched. The names of
        // all dialogs shown are returned.
        client::ModalFormScript script([&](QDialog &form) {
            if (auto *p = qobject_cast<TfrmPopedom *>(&form))
                act(*p);
        });
        client::OpenPopedom(nullptr);
        return script.shown();
    }

    // The screen's group list is this shared dataset, so locating a row in it is how a test
    // chooses a group.
    static client::ClientDataSet &groups() { return client::Data().dataSet("AppUserGroup"); }
    static void chooseGroup(int id)
    {
        ASSERT_TRUE(groups().locate("ID", {Value(std::int64_t(id))})) << id;
    }

    // Finds a tree item by its KeyRole key in tree order. When none matches, it records a test
    // failure and returns null.
    static QTreeWidgetItem *item(QTreeWidget *tree, const QString &key)
    {
        for (QTreeWidgetItem *i : client::treeOrder(*tree))
            if (i->data(0, client::KeyRole).toString() == key)
                return i;
        ADD_FAILURE() << "no item " << key.toStdString();
        return nullptr;
    }

    static Keys ticked(QTreeWidget *tree)
    {
        Keys out;
        for (QTreeWidgetItem *i : client::treeOrder(*tree))
            if (client::isTicked(*i))
                out.insert(i->data(0, client::KeyRole).toString());
        return out;
    }

    // FuncItemsRole on a function node holds its granted items as the comma text that gets stored.
    static QString granted(TfrmPopedom &p, const QString &node)
    {
        return item(p.fcTreeView1, node)->data(0, client::FuncItemsRole).toString();
    }

    // Making a node current is what refills fcTreeView2 with its items.
    static void select(TfrmPopedom &p, const QString &node)
    {
        p.fcTreeView1->setCurrentItem(item(p.fcTreeView1, node));
    }

    static void tick(QTreeWidget *tree, const QString &key, bool on)
    {
        client::setTicked(*item(tree, key), on);
    }

    /// The group's rows as "node object items date".
    std::set<std::string> rightsOf(int group)
    {
        std::set<std::string> out;
        for (const auto &row : query("select FuncNodeNo,ObjectName,FuncItems,GrantDate from "
                                     "Sys_GroupFuncRight where UserGroupNo="
                                     + std::to_string(group))
                                       .rows)
            out.insert(row[0].toText() + " " + row[1].toText() + " " + row[2].toText() + " "
                       + row[3].toText());
        return out;
    }
};

TEST_F(PopedomTest, TheTreesShowTheChosenGroupsGrants)
{
    run([&](TfrmPopedom &p) {
        EXPECT_EQ(p.windowTitle(), "权限分配");
        chooseGroup(3);
        QStringList top;
        for (int i = 0; i < p.fcTreeView1->topLevelItemCount(); ++i)
            top << p.fcTreeView1->topLevelItem(i)->text(0);
        // 0199 appears under 01 through its PrevNodeNo. 01 shows ticked only because 0102 is
        // granted.
        EXPECT_EQ(top, (QStringList{"基础资料", "系统管理", "客户管理", "统计报表"}));
        EXPECT_EQ(item(p.fcTreeView1, "0199")->parent(), item(p.fcTreeView1, "01"));
        // A group of functions shows ticked while one of its functions is granted.
        EXPECT_EQ(ticked(p.fcTreeView1), (Keys{"01", "0102"}));

        select(p, "0102");
        QStringList texts;
        for (QTreeWidgetItem *i : client::treeOrder(*p.fcTreeView2))
            texts << i->text(0);
        EXPECT_EQ(texts.first(), "浏览: 查看资料");
        // Each item shows its name and description, and 0102's function has six items in all.
        EXPECT_EQ(texts.size(), 6);
        // The stored numbers match the items whatever their letter case.
        EXPECT_EQ(ticked(p.fcTreeView2), (Keys{"Browse", "Add"}));

        select(p, "0199"); // not granted: no items
        EXPECT_EQ(p.fcTreeView2->topLevelItemCount(), 0);

        chooseGroup(5);
        EXPECT_TRUE(ticked(p.fcTreeView1).empty());
        // Group 5 has no grants, and nothing has been changed, so Apply stays off.
        EXPECT_FALSE(p.btnApply->isEnabled());
    });
}

TEST_F(PopedomTest, TicksFollowTheRulesOfBothTrees)
{
    // Granting 0199 first gives the item-tree cases a ticked node with A, A1 and A2 set.
    grant(3, "0199", "mnuTest", "A,A1,A2");
    enum class Act { Tick, Untick, KeyY, KeyN };
    struct Step
    {
        bool items; ///< in the item tree of 0199, else in the function tree
        const char *key;
        Act act;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        Keys nodes;        ///< ticked function nodes afterwards
        Keys items;        ///< ticked items of 0199 afterwards (shown when it is ticked)
        const char *node;  ///< a node whose granted items are checked
        const char *grant; ///< its granted items
    };
    // For example, ticking leaf 0103 gives it AllBaseItems and ticks its parent 01. Ticking 02
    // gives every leaf its own full list, which for 0202 is Browse,Modify. Y ticks and N unticks
    // the current node. Unticking item A clears A1 and A2 but leaves node 0199 ticked.
    const Case cases[] = {
            {"a leaf ticked gets every item and ticks its parent",
             {{false, "0103", Act::Tick}},
             {"01", "0102", "0103", "0199"},
             {"A", "A1", "A2"},
             "0103",
             AllBaseItems},
            {"a leaf unticked loses its items, its parent stays while a sibling is ticked",
             {{false, "0102", Act::Untick}},
             {"01", "0199"},
             {"A", "A1", "A2"},
             "0102",
             ""},
            {"a group ticked again grants its whole branch every item",
             {{false, "01", Act::Untick}, {false, "01", Act::Tick}},
             {"01", "0101", "0102", "0103", "0104", "0105", "0199"},
             {"A", "A1", "A2", "B"},
             "0102",
             AllBaseItems},
            {"the last ticked leaf unticked unticks its parent",
             {{false, "0103", Act::Tick},
              {false, "0103", Act::Untick},
              {false, "0102", Act::Untick},
              {false, "0199", Act::Untick}},
             {},
             {},
             "0103",
             ""},
            {"a parent ticked ticks its whole branch",
             {{false, "02", Act::Tick}},
             {"01", "0102", "0199", "02", "0201", "0202", "0203", "0204"},
             {"A", "A1", "A2"},
             "0202",
             "Browse,Modify"},
            {"a parent unticked unticks its branch and leaves the others",
             {{false, "02", Act::Tick}, {false, "01", Act::Untick}},
             {"02", "0201", "0202", "0203", "0204"},
             {},
             "0199",
             ""},
            {"Y and N on the chosen node",
             {{false, "0301", Act::KeyY}, {false, "0302", Act::KeyY}, {false, "0301", Act::KeyN}},
             {"01", "0102", "0199", "03", "0302"},
             {"A", "A1", "A2"},
             "0301",
             ""},
            {"an item unticked unticks its sub-items, not its parent node",
             {{true, "A", Act::Untick}},
             {"01", "0102", "0199"},
             {},
             "0102",
             "browse,ADD"},
            {"a sub-item ticked ticks its parent item",
             {{true, "A", Act::Untick}, {true, "A2", Act::Tick}, {true, "B", Act::Tick}},
             {"01", "0102", "0199"},
             {"A", "A2", "B"},
             "0102",
             "browse,ADD"},
    };
    // Each case reopens the screen. Apply is never clicked here, so every case starts from the
    // rows left by SetUp and the grant above.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run([&](TfrmPopedom &p) {
            chooseGroup(3);
            for (const Step &s : c.steps) {
                if (s.items) {
                    // The item tree shows only the selected node's items, so 0199 is selected
                    // before each item step.
                    select(p, "0199");
                    tick(p.fcTreeView2, s.key, s.act == Act::Tick);
                } else if (s.act == Act::KeyY || s.act == Act::KeyN) {
                    select(p, s.key);
                    QTest::keyClick(p.fcTreeView1, s.act == Act::KeyY ? Qt::Key_Y : Qt::Key_N);
                } else {
                    tick(p.fcTreeView1, s.key, s.act == Act::Tick);
                }
            }
            EXPECT_EQ(ticked(p.fcTreeView1), c.nodes);
            EXPECT_EQ(granted(p, c.node), c.grant);
            select(p, "0199");
            EXPECT_EQ(ticked(p.fcTreeView2), c.items);
            // Any tick change must switch Apply on.
            EXPECT_TRUE(p.btnApply->isEnabled());
        });
    }
}

TEST_F(PopedomTest, SavingStoresTheTickedFunctionsWithTheItemsTickedLast)
{
    // Saved rows carry the current date, so the expected rows are built from it.
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    run([&](TfrmPopedom &p) {
        chooseGroup(3);
        select(p, "0102");
        tick(p.fcTreeView2, "Add", false);
        tick(p.fcTreeView2, "Print", true);
        // Choosing another node and coming back keeps what was ticked in the item panel.
        select(p, "0103");
        // Leaving 0102 and coming back keeps the item ticks, so item edits are held per node until
        // the save.
        select(p, "0102");
        EXPECT_EQ(ticked(p.fcTreeView2), (Keys{"Browse", "Print"}));
        tick(p.fcTreeView1, "0201", true);
        select(p, "0201");
        // 0201 was ticked whole, so it has all its items; unticking Modify leaves Browse.
        tick(p.fcTreeView2, "Modify", false);
        p.btnApply->click();
        EXPECT_FALSE(p.btnApply->isEnabled());
    });
    // Grouping nodes carry no object and are not stored.
    EXPECT_EQ(rightsOf(3), (std::set<std::string>{"0102 mnuBase Browse,Print " + today,
                                                  "0201 mnuUser Browse " + today}));
    EXPECT_TRUE(rightsOf(5).empty());
}

TEST_F(PopedomTest, ARefusedSaveKeepsTheOldRightsAndLeavesApplyOn)
{
    // The trigger aborts only the insert of node 0201, so the save fails partway through writing.
    onFile("create trigger no_user_right before insert on Sys_GroupFuncRight "
           "when new.FuncNodeNo = '0201' begin select raise(abort, 'not granted here'); end");
    const auto before = rightsOf(3);
    client::MessageScript messages;
    run([&](TfrmPopedom &p) {
        chooseGroup(3);
        tick(p.fcTreeView1, "0103", true);
        tick(p.fcTreeView1, "0201", true);
        tick(p.fcTreeView1, "0102", false);
        p.btnApply->click();
        EXPECT_TRUE(p.btnApply->isEnabled());
        EXPECT_EQ(ticked(p.fcTreeView1).count("0201"), 1u);
    });
    // Nothing of the failed save remains: the old rows are still there. Meanwhile the screen keeps
    // its ticks and leaves Apply on so the user can retry.
    EXPECT_EQ(rightsOf(3), before);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "错误");
    // A single 错误 message shows, carrying the database's own text.
    EXPECT_TRUE(messages.shown()[0].text.contains("not granted here"))
            << messages.shown()[0].text.toStdString();
}

TEST_F(PopedomTest, ANewLoginGetsTheRightsJustSaved)
{
    run([&](TfrmPopedom &p) {
        chooseGroup(3);
        tick(p.fcTreeView1, "0201", true);
        p.btnApply->click();
    });
    // A fresh TGlobal loads rights the way a new login does, reading what the screen just stored.
    // 0103 was never ticked, so mnuDq is absent.
    m_global = std::make_unique<client::TGlobal>();
    m_global->SetLoggedInUser(7, "li", "李四", "", "(3)");
    client::TSystemFunctionRight &rights = m_global->SystemFunctionRight();
    rights.LoadRights("li", client::TSystemFunctionRight::FuncTreeTable());
    EXPECT_TRUE(rights.RightObjects.contains("mnuUser"));
    EXPECT_TRUE(rights.RightObjects.contains("mnuBase"));
    EXPECT_FALSE(rights.RightObjects.contains("mnuDq"));
}

TEST_F(PopedomTest, AGroupStillNamedByAUserIsNotDeleted)
{
    grant(5, "0103", "mnuDq", "Browse");
    // The refusal is matched by ID inside the user's gID list, not by group name. "(31,53)" does
    // not hold 5, so that case reaches the confirmation instead. A refused delete asks nothing
    // first, and answering No keeps both the group and its rights.
    const char *refused = "用户组被【用户管理】引用,不能删除！";
    struct Case
    {
        const char *name;
        const char *gID;
        const char *gName;
        int group;
        MessageAnswer answer;
        std::vector<QString> messages;
        bool gone;
    };
    const Case cases[] = {
            {"named among several groups",
             "(5,3)",
             "技术组,销售组",
             3,
             MessageAnswer::Yes,
             {refused},
             false},
            {"renamed since, still in the IDs",
             "(3)",
             "旧名称",
             3,
             MessageAnswer::Yes,
             {refused},
             false},
            {"an ID that only begins alike",
             "(31,53)",
             "其他组",
             5,
             MessageAnswer::No,
             {"确定要删除此用户组别吗?"},
             false},
            {"unreferenced and confirmed",
             "(31,53)",
             "其他组",
             5,
             MessageAnswer::Yes,
             {"确定要删除此用户组别吗?"},
             true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // User 2 is rewritten each round because AppUser rows outlast each run of the screen.
        exec("delete from AppUser where ID = 2");
        exec(std::string("insert into AppUser(ID,uCode,uName,uPassword,gID,gName) values(2,'li',"
                         "'李四','','")
             + c.gID + "','" + c.gName + "')");
        // Only Yes/No questions get the case's answer; any other box gets its default answer.
        client::MessageScript messages([&c](const client::MessageBoxRequest &r) {
            return r.buttons == client::MessageButtons::YesNo ? c.answer : r.defaultAnswer;
        });
        run([&](TfrmPopedom &p) {
            chooseGroup(c.group);
            p.aDeleteGroup->trigger();
        });
        EXPECT_EQ(messages.texts(), c.messages);
        const auto left
                = query("select count(*) from AppUserGroup where ID=" + std::to_string(c.group));
        EXPECT_EQ(left.rows.at(0).at(0).toText(), c.gone ? "0" : "1");
        EXPECT_EQ(rightsOf(c.group).empty(), c.gone);
    }
}

TEST_F(PopedomTest, AGroupDeleteTheServerRefusesLeavesTheGroupWithoutRights)
{
    grant(5, "0103", "mnuDq", "Browse");
    // The trigger refuses deleting group 5 only after its rights rows have already gone.
    onFile("create trigger keep_5 before delete on AppUserGroup when old.ID = 5 "
           "begin select raise(abort, 'group in use'); end");
    client::MessageScript messages;
    // Yes answers the confirmation, so the delete reaches the database and meets the trigger.
    messages.answer(MessageAnswer::Yes);
    run([&](TfrmPopedom &p) {
        chooseGroup(5);
        p.aDeleteGroup->trigger();
        EXPECT_EQ(groups().recordCount(), 2) << "the refused row comes back";
    });
    EXPECT_EQ(query("select count(*) from AppUserGroup where ID=5").rows.at(0).at(0).toText(), "1");
    // Its rights went first: a group that lost its row never keeps rows a new group could inherit.
    EXPECT_TRUE(rightsOf(5).empty());
    // Two messages show: the confirmation first, then the error carrying the trigger's text.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(messages.shown()[1].text.contains("group in use"));
}

} // namespace
} // namespace ko::test
