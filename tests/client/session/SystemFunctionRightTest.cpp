/*
 * Tests department and menu rights. JoinDeptSubtree walks DeptRow parent links down from a root
 * and joins the names it reaches. TSystemFunctionRight::LoadRights, for the logged-in user's
 * groups, collects the department IDs of each group's subtree and builds SQL fragments (DeptQuery,
 * DeptTable) when DataRightsOn is set. It also gathers the granted object names into RightObjects.
 * ApplyMenuRights then enables or disables the main window's menu items and tool buttons from
 * those rights. The fixture seeds a BM tree with a dangling parent and a cycle, two groups and
 * their grants; the administrator keeps the unrestricted constants throughout.
 */
#include "client/session/SystemFunctionRight.h"
#include "client/session/SystemFunctionRightDept.h"
#include "shared/Error.h"
#include "tests/client/session/LoginTestBase.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <set>

using namespace ko;
using namespace ko::client;

namespace {

// Turns a comma list into a set so comparisons ignore order. SkipEmptyParts makes an empty list
// give an empty set.
std::set<QString> items(const QString &list)
{
    const QStringList parts = list.split(',', Qt::SkipEmptyParts);
    return {parts.begin(), parts.end()};
}

// The third field is what gets joined, and here it equals the ID. Root 99 is no row but still
// yields its child 4. Root 42 yields nothing, root 7 with an empty parent yields only itself, and
// the cycle 5–6 ends once each row has been visited.
TEST(DeptSubtreeWalkTest, KeepsTheRootAndItsDescendantsAndEndsOnBrokenTrees)
{
    // 4 points at a department that is gone; 5 and 6 point at each other.
    const std::vector<DeptRow> rows = {
            {"1", "0", "1"}, {"2", "1", "2"}, {"3", "2", "3"}, {"4", "99", "4"},
            {"5", "6", "5"}, {"6", "5", "6"}, {"7", "", "7"},  {"8", "3", "8"},
    };
    struct Case
    {
        QString root, expected;
    };
    for (const Case &c : {Case{"1", "1,2,3,8"}, Case{"2", "2,3,8"}, Case{"8", "8"},
                          Case{"5", "5,6"}, Case{"99", "4"}, Case{"42", ""}, Case{"7", "7"}}) {
        SCOPED_TRACE(c.root.toStdString());
        EXPECT_EQ(JoinDeptSubtree(rows, c.root, true), c.expected);
    }
}

TEST(DeptSubtreeWalkTest, ListQuotingWrapsValuesWithBlanksCommasOrQuotes)
{
    const std::vector<DeptRow> rows = {
            {"A", "0", "plain"},
            {"b", "a", "two words"},
            {"c", "A", "x,y"},
            {"d", "A", "say \"hi\""},
    };
    // Root "a" finds "A" and both its children, so IDs match regardless of letter case. With
    // quoting on, values holding a blank, comma or quote are wrapped in double quotes and inner
    // quotes are doubled; with quoting off they are joined as they are.
    EXPECT_EQ(JoinDeptSubtree(rows, "a", true), "plain,\"two words\",\"x,y\",\"say \"\"hi\"\"\"");
    EXPECT_EQ(JoinDeptSubtree(rows, "a", false), "plain,two words,x,y,say \"hi\"");
}

class SystemFunctionRightTest : public test::LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        // The act must open without error before any rows can be inserted.
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        // 10 > 11 > 12 and 20 > 21 under the company's root 1; 30's parent is gone; 40 and 41
        // form a cycle.
        for (const char *row :
             {"10,1,'销售部'", "11,10,'销售一组'", "12,11,'华东 小组'", "20,1,'技术部'",
              "21,20,'O''Hara 组'", "30,99,'孤立部门'", "40,41,'环A'", "41,40,'环B'"})
            exec(std::string("insert into BM(ID,ParentCode,MC) values(") + row + ")");
        // Group 5 hangs on department 10 and group 6 on department 20. Their grants give the
        // objects mnuDq, mnuYg and mnuBase, but never mnuUser.
        exec("insert into AppUserGroup(ID,gName,bmid) values(5,'销售组',10)");
        exec("insert into AppUserGroup(ID,gName,bmid) values(6,'技术组',20)");
        for (const char *grant : {"5,'01','mnuDq'", "6,'02','mnuYg'", "6,'03','mnuBase'"})
            exec(std::string("insert into Sys_GroupFuncRight(CompanyCode,UserGroupNo,FuncNodeNo,"
                             "ObjectName,FuncItems,GrantDate) values('KO',")
                 + grant + ",'','2024-01-01')");
    }

    // The rights object is owned by m_global, so replacing m_global starts with fresh rights.
    TSystemFunctionRight &rights() { return m_global->SystemFunctionRight(); }

    // The user and DataRightsOn are set before LoadRights, since the load reads the groups string
    // and the flag decides whether the department fragments are narrowed.
    void logInAs(const QString &code, const QString &groups, bool dataRights)
    {
        m_global->SetLoggedInUser(9, code, "用户", "", groups);
        rights().DataRightsOn = dataRights;
        rights().LoadRights(code, "Sys_FuncTree_erp");
    }

    // Expected ID sets are read back from BM, so they compare with the text the database itself
    // gives for each ID.
    std::set<QString> departmentIds(const std::string &condition)
    {
        std::set<QString> ids;
        for (const auto &row : query("select ID from BM where " + condition).rows)
            ids.insert(QString::fromStdString(row[0].toText()));
        return ids;
    }
};

TEST_F(SystemFunctionRightTest, ARestrictedUserReachesTheSubtreesOfAllItsGroups)
{
    for (const bool dataRights : {true, false}) {
        SCOPED_TRACE(dataRights ? "data rights on" : "data rights off");
        // A new TGlobal for each pass keeps the first load from leaking into the second.
        m_global = std::make_unique<TGlobal>();
        logInAs("li", "(5,6)", dataRights);
        const auto &r = rights();

        // The IDs are the union of both groups' subtrees in either mode. Orphan 30 and the 40/41
        // cycle are never reached.
        EXPECT_EQ(items(r.DeptIDs), departmentIds("ID in (10,11,12,20,21)"));
        // The group read last decides the names.
        const auto groups = query("select bmid from AppUserGroup where id in (5,6)");
        const QString lastDept = QString::fromStdString(groups.rows.back()[0].toText());
        EXPECT_EQ(r.GroupDept, lastDept);
        EXPECT_TRUE(r.DeptNames.isEmpty()) << "names are computed on demand";
        const std::string names = rights().GetDeptNames().toStdString();
        // The names are pasted into an SQL in-list, so they must come back in a form the database
        // parses, including O'Hara's quote. Which subtree they cover depends on the row order the
        // database returned.
        EXPECT_EQ(departmentIds("MC in (" + names + ")"),
                  departmentIds(lastDept == "20" ? "ID in (20,21)" : "ID in (10,11,12)"));

        if (dataRights) {
            // With data rights on, the department list is narrowed to DeptIDs, and DeptTable wraps
            // it as a derived table aliased C. Running it must list exactly those IDs.
            EXPECT_EQ(r.DeptQuery, QString(TSystemFunctionRight::AllDeptQuery) + " where C.ID in ("
                                           + r.DeptIDs + ") ");
            EXPECT_EQ(r.DeptTable, "(" + r.DeptQuery + ") C ");
            std::set<QString> listed;
            for (const auto &row : query("select C.ID from " + r.DeptTable.toStdString()).rows)
                listed.insert(QString::fromStdString(row[0].toText()));
            EXPECT_EQ(listed, items(r.DeptIDs));
        } else {
            EXPECT_EQ(r.DeptQuery, TSystemFunctionRight::AllDeptQuery);
            EXPECT_EQ(r.DeptTable, TSystemFunctionRight::AllDeptTable);
        }
        EXPECT_TRUE(r.RightObjects.contains("mnuDq"));
        EXPECT_TRUE(r.RightObjects.contains("mnuYg"));
        EXPECT_FALSE(r.RightObjects.contains("mnuUser", Qt::CaseInsensitive));
    }
}

TEST_F(SystemFunctionRightTest, TheAdministratorKeepsTheUnrestrictedFragments)
{
    // "Sys" here and "SYS" in the menu test are both treated as the administrator. The grant held
    // by group 5 leaves RightObjects empty all the same.
    logInAs("Sys", "(5)", true);
    const auto &r = rights();
    EXPECT_EQ(r.DeptIDs, TSystemFunctionRight::AllDeptIDs);
    EXPECT_EQ(r.DeptQuery, TSystemFunctionRight::AllDeptQuery);
    EXPECT_EQ(r.DeptTable, TSystemFunctionRight::AllDeptTable);
    EXPECT_EQ(rights().GetDeptNames(), TSystemFunctionRight::AllDeptNames);
    EXPECT_TRUE(r.RightObjects.isEmpty());
}

TEST_F(SystemFunctionRightTest, BrokenParentChainsEndTheWalk)
{
    // DeptSubtree runs the tree query against the database with the column name given. Root 99
    // reaches only orphan 30, the cycle ends after 40 and 41, and leaf 12 yields only itself.
    const QString q = TSystemFunctionRight::DeptTreeQuery;
    struct Case
    {
        QString root;
        std::string expectedCondition;
    };
    for (const Case &c : {Case{"1", "ID in (1,10,11,12,20,21)"}, Case{"40", "ID in (40,41)"},
                          Case{"99", "ID=30"}, Case{"12", "ID=12"}}) {
        SCOPED_TRACE(c.root.toStdString());
        EXPECT_EQ(items(TSystemFunctionRight::DeptSubtree(c.root, "id", q)),
                  departmentIds(c.expectedCondition));
    }
}

TEST_F(SystemFunctionRightTest, AFailingGroupQueryStopsTheLoadWithItsError)
{
    // An empty groups string makes the group query fail. LoadRights throws the Error and leaves
    // RightObjects empty.
    m_global->SetLoggedInUser(9, "LI", "用户", "", "");
    EXPECT_THROW(rights().LoadRights("LI", "Sys_FuncTree_erp"), Error);
    EXPECT_TRUE(rights().RightObjects.isEmpty());
}

// A small main window: a menu "mnuBase" with three items, one item outside the rule, and tool
// buttons following menu items or named otherwise.
struct MenuWindow
{
    QMainWindow window;
    // Maps each name to its menu, action or tool button, so the checks can look it up.
    std::map<QString, QObject *> objects;

    MenuWindow()
    {
        QMenu *base = window.menuBar()->addMenu("基本资料");
        add(base, "mnuBase");
        for (const char *name : {"mnuDq", "mnuYg", "mnuUser", "menuFile_Print", "MnuOther"})
            add(base->addAction(name), name);
        QToolBar *bar = window.addToolBar("tools");
        for (const char *name : {"mnuDq1", "mnuUser1", "btnBase"}) {
            auto *button = new QToolButton(bar);
            bar->addWidget(button);
            add(button, name);
        }
        // Outside the rule: must stay as they are.
        enabled("menuFile_Print", false);
        enabled("btnBase", false);
    }
    // Gives the object its name and registers it under that name in objects.
    void add(QObject *o, const char *name)
    {
        o->setObjectName(name);
        objects[name] = o;
    }
    bool enabled(const QString &name) const
    {
        QObject *o = objects.at(name);
        // QMenu is tested first: it is also a QWidget, and its shown state lives on menuAction
        // rather than on the widget.
        if (auto *menu = qobject_cast<QMenu *>(o))
            return menu->menuAction()->isEnabled();
        if (auto *action = qobject_cast<QAction *>(o))
            return action->isEnabled();
        return qobject_cast<QWidget *>(o)->isEnabled();
    }
    // Here it is only called for actions and tool buttons.
    void enabled(const QString &name, bool on)
    {
        QObject *o = objects.at(name);
        if (auto *action = qobject_cast<QAction *>(o))
            action->setEnabled(on);
        else
            qobject_cast<QWidget *>(o)->setEnabled(on);
    }
};

TEST_F(SystemFunctionRightTest, MenuItemsFollowTheRightsExceptForTheAdministrator)
{
    struct Case
    {
        QString user;
        std::set<QString> on, off, enabledMenus;
    };
    // For li, mnuDq1 and mnuUser1 follow mnuDq and mnuUser, and mnuYg is re-enabled because group
    // 6 holds it. MnuOther, with a capital M, is neither changed nor listed. For SYS, nothing
    // changes, yet EnabledMenus lists every mnu item, including the disabled mnuYg.
    const Case cases[] = {
            {"li",
             {"mnuBase", "mnuDq", "mnuYg", "MnuOther", "mnuDq1"},
             {"mnuUser", "menuFile_Print", "mnuUser1", "btnBase"},
             {"mnuBase", "mnuDq", "mnuYg"}},
            // The administrator's items stay as they were, disabled ones too.
            {"SYS",
             {"mnuBase", "mnuDq", "mnuUser", "MnuOther", "mnuDq1", "mnuUser1"},
             {"mnuYg", "menuFile_Print", "btnBase"},
             {"mnuBase", "mnuDq", "mnuYg", "mnuUser"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        m_global = std::make_unique<TGlobal>();
        logInAs(c.user, "(5,6)", false);
        MenuWindow w;
        // mnuYg is disabled first, to show whether ApplyMenuRights turns it back on or leaves it
        // alone.
        w.enabled("mnuYg", false);
        rights().ApplyMenuRights(w.window);
        for (const QString &name : c.on)
            EXPECT_TRUE(w.enabled(name)) << name.toStdString();
        for (const QString &name : c.off)
            EXPECT_FALSE(w.enabled(name)) << name.toStdString();
        const QStringList &menus = rights().EnabledMenus;
        EXPECT_EQ(std::set<QString>(menus.begin(), menus.end()), c.enabledMenus);
        for (const QString &name : c.enabledMenus)
            EXPECT_TRUE(rights().HasMenuRight(name.toUpper()));
        EXPECT_FALSE(rights().HasMenuRight("mnuDq1")) << "tool buttons are not menu items";
        EXPECT_FALSE(rights().HasMenuRight("menuFile_Print"));
    }
}

} // namespace
