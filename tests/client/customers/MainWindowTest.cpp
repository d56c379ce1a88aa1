/*
 * Drives the customer main window against the seeded server from MainWindowTestBase. It checks the
 * layout, rights-driven enabling, the region and classification tree, list narrowing, follow-up
 * tabs, deletions, closing, dialogs, and recovery after the server is stopped. The fixture adds
 * helpers that walk the tree by captions and fake a double-click by setting the current item and
 * emitting itemDoubleClicked. Each window test calls openWindow first, since widgets() reaches
 * into m_window; cases that switch user reset the window and TGlobal before opening again. The
 * last two tests check TMainGeometry and the tree's image index without any window.
 */
#include "client/customers/CustomerTree.h"
#include "client/customers/FollowUpTabs.h"
#include "client/customers/MainWindowLayout.h"
#include "client/customers/Start.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/session/ConnectionKeeper.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MainGeometry.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace ko::test {
namespace {

using client::MessageAnswer;
using client::TCustomerTree;

// Every helper goes through m_window's layout, so all of them are usable only after openWindow has
// created the window.
class MainWindowTest : public MainWindowTestBase
{
protected:
    client::TMainWindowLayout &widgets() { return m_window->layoutWidgets(); }
    QTreeWidget &tree() { return *widgets().tree; }

    /// The node reached by the captions from the top.
    QTreeWidgetItem *node(const QStringList &path)
    {
        // A null item stands for the top level. Each caption then narrows to the child whose
        // column-0 text matches. For {"客户地区","华东"} it takes the top-level 客户地区 and then its child
        // 华东. A caption missing at any level returns nullptr, and so does an empty path.
        QTreeWidgetItem *found = nullptr;
        for (const QString &caption : path) {
            const int count = found ? found->childCount() : tree().topLevelItemCount();
            QTreeWidgetItem *next = nullptr;
            // The search stops at the first match, so duplicate captions resolve to the earliest
            // child.
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem *child = found ? found->child(i) : tree().topLevelItem(i);
                if (child->text(0) == caption)
                    next = child;
            }
            if (!next)
                return nullptr;
            found = next;
        }
        return found;
    }

    // Lists only direct children, in order; parent is dereferenced, so it must not be null.
    QStringList childCaptions(QTreeWidgetItem *parent)
    {
        QStringList captions;
        for (int i = 0; i < parent->childCount(); ++i)
            captions << parent->child(i)->text(0);
        return captions;
    }

    void doubleClick(QTreeWidgetItem *item)
    {
        // Making the item current before emitting puts the current item and the signal's argument
        // on the same node, whichever one the window reads.
        tree().setCurrentItem(item);
        emit tree().itemDoubleClicked(item, 0);
    }
};

// Checks the static layout: toolbar buttons and their order, visible menus, customer grid columns,
// tabs, the follow-up binding, status panels, and the five seeded customers.
TEST_F(MainWindowTest, LayoutCarriesTheNamedWidgetsAndCustomerColumns)
{
    openWindow();
    EXPECT_EQ(m_window->windowTitle(), QString("Korin客户管理软件") + "V1.0.0");
    QStringList buttons;
    // Only buttons whose object name starts with btn are collected, so any other tool button on
    // the bar is ignored.
    for (QToolButton *b : widgets().toolBar->findChildren<QToolButton *>())
        if (b->objectName().startsWith("btn"))
            buttons << b->objectName() + ":" + b->text();
    EXPECT_EQ(buttons,
              QStringList({"btnBase:基本资料", "btnNew:增加", "btnEdit:修改", "btnDel:删除",
                           "btnBm:部门", "btnYg:业务员", "btnJieChu:统计分析", "btnFind:查找",
                           "btnExcel:数据导出", "btnPrint:打印", "btnExit:退出"}));
    EXPECT_EQ(widgets().toolBar->objectName(), "toobar_ko");
    QStringList menus;
    // Hidden menu actions are skipped, so only the five menus a user sees are compared.
    for (QAction *a : m_window->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, QStringList({"文件", "客户管理", "统计", "视图", "帮助"}));

    struct Column
    {
        QString field, title;
        int width;
        bool visible;
    };
    // A width of 0 means the width is not checked. The last nine columns, from KHYH to BZ, exist
    // but start hidden.
    const Column expected[] = {
            {"BH", "编号", 47, true},        {"MC", "简称", 0, true},
            {"QC", "全称", 0, true},         {"aDQMC", "所属地区", 0, true},
            {"LXR", "联系人", 68, true},     {"DH", "电话", 92, true},
            {"CZ", "传真", 103, true},       {"DZ", "地址", 0, true},
            {"YB", "邮编", 58, true},        {"WZ", "网址", 147, true},
            {"DY", "电子邮箱", 149, true},   {"KHYH", "开户银行", 0, false},
            {"YHZH", "银行帐号", 0, false},  {"NSH", "纳税号", 0, false},
            {"YXJE", "预收金额", 0, false},  {"QMJE", "应收金额", 0, false},
            {"aSJJE", "实际欠款", 0, false}, {"XYED", "信用额度", 0, false},
            {"ZT", "非使用中", 0, false},    {"BZ", "备注", 0, false},
    };
    client::DbGrid &grid = *widgets().customerGrid;
    EXPECT_EQ(grid.objectName(), "DBGridEhMain");
    // ASSERT stops the test on a wrong count, so the loop below never indexes past expected.
    ASSERT_EQ(grid.columnCount(), int(std::size(expected)));
    for (int i = 0; i < grid.columnCount(); ++i) {
        SCOPED_TRACE(expected[i].field.toStdString());
        EXPECT_EQ(grid.column(i)->fieldName(), expected[i].field);
        EXPECT_EQ(grid.column(i)->title(), expected[i].title);
        if (expected[i].width) {
            EXPECT_EQ(grid.column(i)->width(), expected[i].width);
        }
        EXPECT_EQ(grid.column(i)->isVisible(), expected[i].visible);
    }
    QStringList tabs;
    for (int i = 0; i < widgets().tabs->count(); ++i)
        tabs << widgets().tabs->tabText(i);
    EXPECT_EQ(tabs, QStringList({"联系人", "售后回访", "客户跟进", "合同管理", "销售机会"}));
    EXPECT_EQ(widgets().tabs->currentIndex(), 0);
    // The follow-up grid reads sEditTable, which wraps Crm_DataSet, so tab records reach the grid
    // through that chain.
    EXPECT_EQ(widgets().followUpGrid->dataSource(), &m_data->sEditTable());
    EXPECT_EQ(m_data->sEditTable().dataSet(), &m_data->Crm_DataSet());
    // The operator panel shows the user name that openWindow passes to SetLoggedInUser.
    EXPECT_EQ(widgets().statusPanels[1]->text(), "操作员：测试员");
    EXPECT_TRUE(widgets().statusPanels[2]->text().startsWith("时间："));
    EXPECT_EQ(listedNumbers(), (std::set<std::string>{"001", "002", "003", "004", "005"}));
}

TEST_F(MainWindowTest, MenuEntriesTheirToolButtonsAndPopUpCopiesFollowTheRights)
{
    // Group 5 is granted only mnuDq and mnuItem_New. User li logs in with that group alone, while
    // sys in the same group is expected to find every checked entry enabled.
    exec("insert into AppUserGroup(ID,gName,bmid) values(5,'销售组',0)");
    for (const char *grant : {"'01','mnuDq'", "'02','mnuItem_New'"})
        exec(std::string("insert into Sys_GroupFuncRight(CompanyCode,UserGroupNo,FuncNodeNo,"
                         "ObjectName,FuncItems,GrantDate) values('KO',5,")
             + grant + ",'','2024-01-01')");
    struct Case
    {
        QString user;
        std::set<QString> on, off;
        std::set<QString> buttonsOn, buttonsOff;
    };
    // For li the pop-up copy mnuItem_New1 follows the granted add entry and mnuItem_Del1 follows
    // the refused delete. menuFile_Exit and btnExit stay enabled with no grant at all.
    const Case cases[] = {
            {"li",
             {"mnuDq", "mnuItem_New", "menuFile_Exit", "mnuItem_New1"},
             {"mnuBase", "mnuItem_Del", "mnuUser", "mnuTjfx", "mnuItem_Del1", "mnuItem_Import"},
             {"btnExit"},
             {"btnDel"}},
            {"sys",
             {"mnuDq", "mnuBase", "mnuItem_Del", "mnuUser", "mnuTjfx", "mnuItem_Del1"},
             {},
             {"btnDel", "btnExit", "btnPrint"},
             {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // The window is destroyed and TGlobal replaced before each login, so the previous user's
        // rights cannot carry over.
        m_window.reset();
        m_global = std::make_unique<client::TGlobal>();
        openWindow(c.user, "(5)");
        for (const QString &name : c.on)
            EXPECT_TRUE(m_window->findChild<QAction *>(name)->isEnabled()) << name.toStdString();
        for (const QString &name : c.off)
            EXPECT_FALSE(m_window->findChild<QAction *>(name)->isEnabled()) << name.toStdString();
        for (const QString &name : c.buttonsOn)
            EXPECT_TRUE(m_window->findChild<QToolButton *>(name)->isEnabled())
                    << name.toStdString();
        for (const QString &name : c.buttonsOff)
            EXPECT_FALSE(m_window->findChild<QToolButton *>(name)->isEnabled())
                    << name.toStdString();
        // Both users get the same four pop-up actions; rights change only whether they are
        // enabled, not which ones exist.
        QStringList popUp;
        for (QAction *a : widgets().popGrid->actions())
            popUp << a->objectName() + ":" + a->text();
        EXPECT_EQ(popUp, QStringList({"mnuItem_New1:增加", "mnuItem_Edit1:修改",
                                      "mnuItem_Del1:删除", "mnuItem_Import1:导入客户"}));
    }
}

TEST_F(MainWindowTest, TreeNestsRegionsAndLoadsClassificationsOnExpansion)
{
    openWindow();
    QStringList roots;
    for (int i = 0; i < tree().topLevelItemCount(); ++i)
        roots << tree().topLevelItem(i)->text(0);
    EXPECT_EQ(roots, QStringList({"客户地区", "客户等级", "客户来源", "客户状态", "信用等级"}));
    // Regions nest by ParentCode from the seeded DQ rows: 华东 > 上海 > 浦东, with 华南 standing on its
    // own.
    EXPECT_EQ(childCaptions(node({"客户地区"})), QStringList({"华东", "华南"}));
    EXPECT_EQ(childCaptions(node({"客户地区", "华东"})), QStringList({"上海"}));
    EXPECT_EQ(childCaptions(node({"客户地区", "华东", "上海"})), QStringList({"浦东"}));
    // Region levels are expanded from the start, unlike the classification roots.
    EXPECT_TRUE(node({"客户地区"})->isExpanded());
    EXPECT_TRUE(node({"客户地区", "华东"})->isExpanded());
    QTreeWidgetItem *sources = node({"客户来源"});
    // Before its first expansion a classification root holds only a <空> placeholder child.
    EXPECT_EQ(childCaptions(sources), QStringList({"<空>"}));
    // Expanding replaces the placeholder with the two seeded sources whose ParentCode is 100.
    sources->setExpanded(true);
    EXPECT_EQ(childCaptions(sources), QStringList({"O'Brien 介绍", "展会"}));
    // IdRole carries the Pub_Project ItemType, which is 102 for 展会.
    EXPECT_EQ(sources->child(1)->data(0, TCustomerTree::IdRole).toString(), "102");
    // Collapsing and expanding again must not append a second copy of the entries.
    sources->setExpanded(false);
    sources->setExpanded(true);
    EXPECT_EQ(sources->childCount(), 2) << "entries load once";
}

TEST_F(MainWindowTest, DoubleClickNarrowsTheListByRegionOrClassification)
{
    // Two regions whose parent codes form a cycle, one customer in them.
    exec("insert into DQ(ID,MC,ParentCode) values(5,'环甲',6)");
    exec("insert into DQ(ID,MC,ParentCode) values(6,'环乙',5)");
    // Customer 006 sits in region 5. Listing it through 环乙 (6) proves the subtree walk reaches 5
    // and still ends when the cycle leads back to 6.
    exec("insert into KH(ID,BH,MC,DQID) values(6,'006','己公司',5)");
    openWindow();
    // Classification roots are expanded first so that their children exist for node() to find.
    node({"客户来源"})->setExpanded(true);
    node({"客户状态"})->setExpanded(true);
    node({"客户等级"})->setExpanded(true);
    struct Case
    {
        QStringList path;
        QString condition;
        std::set<std::string> listed;
    };
    // Each case pairs the condition passed to CustomerQuery with the customers it yields. Region
    // conditions list the node's own ID first, then its descendants; for example 环乙 gives In(6,5).
    // A quote in a caption is doubled inside the SQL literal. 客户等级 adds no condition, so all six
    // customers are listed.
    const Case cases[] = {
            // A region lists its whole subtree, customers two levels down included.
            {{"客户地区", "华东"}, " and (K.DQID In(1,2,3))", {"001", "002", "003"}},
            {{"客户地区", "华东", "上海"}, " and (K.DQID In(2,3))", {"002", "003"}},
            {{"客户地区", "华东", "上海", "浦东"}, " and (K.DQID In(3))", {"003"}},
            {{"客户地区", "环乙"}, " and (K.DQID In(6,5))", {"006"}},
            {{"客户来源", "O'Brien 介绍"}, " and Laiy='O''Brien 介绍'", {"002", "004"}},
            {{"客户状态", "正常"}, " and Zhuangt='正常'", {"001", "002"}},
            {{"客户等级", "重要"}, "", {"001", "002", "003", "004", "005", "006"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        QTreeWidgetItem *item = node(c.path);
        ASSERT_NE(item, nullptr);
        doubleClick(item);
        // Comparing the whole text with CustomerQuery keeps the test in step with the base query;
        // the next check separately pins the sort order.
        EXPECT_EQ(QString::fromStdString(m_data->Kh().commandText()),
                  TCustomerTree::CustomerQuery(c.condition));
        EXPECT_TRUE(m_data->Kh().commandText().ends_with(" order by K.BH"));
        EXPECT_EQ(listedNumbers(), c.listed);
    }
    // A root leaves the list as the last narrowing made it.
    doubleClick(node({"客户地区", "华南"}));
    // 华南 narrows the list to 004, the only customer in region 4. The roots double-clicked
    // afterwards must leave both this text and the rows unchanged.
    const std::string before = m_data->Kh().commandText();
    for (const char *root : {"客户地区", "客户来源"}) {
        doubleClick(node({root}));
        EXPECT_EQ(m_data->Kh().commandText(), before);
        EXPECT_EQ(listedNumbers(), std::set<std::string>{"004"});
    }
}

TEST_F(MainWindowTest, ALostServerIsSaidInChineseAndTheWindowComesBackWithIt)
{
    openWindow();
    // Header captions are read before the server stops, so the test can show that the failed
    // reopen keeps them.
    QAbstractItemModel &list = *widgets().customerGrid->model();
    const QString numberTitle = list.headerData(0, Qt::Horizontal).toString();
    ASSERT_EQ(numberTitle, "编号");
    // The port is kept so the restarted server listens where the client tries to reconnect.
    const int port = m_server->port();
    m_server->stop();

    // Double-clicking a region and switching tabs say the server is gone, in the user's words.
    doubleClick(node({"客户地区", "华东"}));
    widgets().tabs->setCurrentIndex(1);
    const QString lost = QString::fromUtf8(client::ConnectionLostText);
    // Each of the two actions shows the ConnectionLostText message exactly once, and no other
    // message appears.
    EXPECT_EQ(m_messages->texts(), (std::vector<QString>{lost, lost}));
    EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), numberTitle) << "titles stay";
    // The follow-up grid is emptied rather than left showing the previous customer's rows.
    EXPECT_EQ(widgets().followUpGrid->model()->rowCount(), 0) << "no other customer's records";
    auto *keeper = m_window->findChild<client::ConnectionKeeper *>();
    ASSERT_NE(keeper, nullptr);
    // After the loss, the ConnectionKeeper child of the window is retrying, and a manual attempt
    // while the server is down returns false.
    EXPECT_TRUE(keeper->trying());
    EXPECT_FALSE(keeper->tryReconnect()) << "nothing answers yet";

    // The server is back on its port: the next round connects a new session to account set
    // 001 and opens the list again as the user last narrowed it.
    m_server = std::make_unique<test::ServerProcess>(
            m_dir.path(), std::vector<std::string>{"--port", std::to_string(port)});
    // The spy waits up to four retry intervals, which leaves room for several reconnect rounds.
    QSignalSpy reconnected(keeper, &client::ConnectionKeeper::reconnected);
    EXPECT_TRUE(reconnected.wait(4 * client::ConnectionKeeper::RetryMs));
    EXPECT_FALSE(keeper->trying());
    // The reopened list keeps the 华东 narrowing (001–003). The follow-ups use the visits provider
    // because tab 1 was chosen during the outage.
    EXPECT_EQ(listedNumbers(), (std::set<std::string>{"001", "002", "003"}));
    EXPECT_EQ(m_data->Crm_DataSet().providerName(), "pCrm_CustVisit");
    EXPECT_TRUE(m_data->Crm_DataSet().isOpen());
    EXPECT_EQ(m_window->statusBar()->currentMessage(), "已重新连接到服务器");
}

TEST_F(MainWindowTest, FollowUpTabsFollowTheCurrentCustomerAndTab)
{
    openWindow();
    client::ClientDataSet &records = m_data->Crm_DataSet();
    struct Case
    {
        std::string customer;
        int tab;
        std::string provider;
        int rows;
    };
    // Cases change tab under one customer and customer under one tab. Row counts follow the seed:
    // customer 1 has two contacts, and customer 2 has one contact and one visit.
    const Case cases[] = {
            {"001", 0, "pCrm_LinkMan", 2},    {"002", 0, "pCrm_LinkMan", 1},
            {"002", 1, "pCrm_CustVisit", 1},  {"001", 1, "pCrm_CustVisit", 0},
            {"001", 4, "pCrm_SaleChance", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.customer + " tab " + std::to_string(c.tab));
        widgets().tabs->setCurrentIndex(c.tab);
        goToCustomer(c.customer);
        // The expected command is the tab's query text with the current customer's ID appended;
        // for customer 002 it ends in 2.
        const auto &tab = client::TFollowUpTabs::Tabs().at(std::size_t(c.tab));
        const std::string id = m_data->Kh().fieldByName("ID").asString();
        EXPECT_EQ(records.commandText(), tab.query + id);
        EXPECT_EQ(records.providerName(), c.provider);
        EXPECT_EQ(records.recordCount(), c.rows);
        client::DbGrid &grid = *widgets().followUpGrid;
        // Columns are rebuilt for each tab from that tab's column table, and every column is
        // read-only.
        ASSERT_EQ(grid.columnCount(), int(tab.columns.size()));
        for (int i = 0; i < grid.columnCount(); ++i) {
            EXPECT_EQ(grid.column(i)->fieldName(), tab.columns[std::size_t(i)].field);
            EXPECT_EQ(grid.column(i)->width(), tab.columns[std::size_t(i)].width);
            EXPECT_TRUE(grid.column(i)->isReadOnly());
        }
    }
    // An empty list shows the records of customer 0.
    doubleClick(node({"客户地区", "华南"}));
    // 华南 lists only customer 4. Once it is deleted on the server, refreshing the same node leaves
    // the list empty, so the follow-ups fall back to CustId=0.
    exec("delete from KH where ID=4");
    doubleClick(node({"客户地区", "华南"}));
    EXPECT_TRUE(records.commandText().ends_with("CustId=0"));
}

TEST_F(MainWindowTest, DeletingACustomerAsksAndAppliesAndUndoesARefusal)
{
    openWindow();
    struct Case
    {
        MessageAnswer answer;
        bool goneOnServerFirst;
        bool listedAfter;
        long long onServerAfter;
    };
    // Answering No keeps the row everywhere, and Yes removes it from the list and the server. In
    // the last case the row is deleted on the server after the list has loaded it, so the list
    // still shows 003 while the server count stays 0.
    const Case cases[] = {
            {MessageAnswer::No, false, true, 1},
            {MessageAnswer::Yes, false, false, 0},
            // Gone on the server meanwhile: the server refuses, the list keeps the row.
            {MessageAnswer::Yes, true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The earlier Yes case removed 003, so it is inserted again before the list is reloaded.
        if (c.goneOnServerFirst)
            exec("insert into KH(ID,BH,MC) values(3,'003','丙公司')");
        // Closing and reopening Kh reloads the list from the server, so each case starts with the
        // server's current rows.
        m_data->Kh().close();
        m_data->Kh().open();
        goToCustomer("003");
        if (c.goneOnServerFirst)
            exec("delete from KH where BH='003'");
        m_messages->answer(c.answer);
        m_window->DeleteCustomer();
        ASSERT_FALSE(m_messages->shown().empty());
        EXPECT_EQ(m_messages->shown().back().text, "确认要删除所选择数据吗？");
        EXPECT_EQ(m_messages->shown().back().caption, "提示");
        EXPECT_EQ(listedNumbers().count("003"), c.listedAfter ? 1u : 0u);
        // The server count is read directly with SQL, independently of the client's list.
        EXPECT_EQ(query("select count(*) from KH where BH='003'").rows.at(0).at(0).toText(),
                  std::to_string(c.onServerAfter));
    }
}

TEST_F(MainWindowTest, DeletingAFollowUpAsksOnlyWhenTheTabHasRows)
{
    openWindow();
    goToCustomer("001");
    m_messages->answer(MessageAnswer::Yes);
    // Tab 0 is current after opening, so the entry deletes one of customer 001's contacts, which
    // the prompt calls 联系人. One of its two contacts remains.
    m_window->DeleteFollowUp();
    ASSERT_EQ(m_messages->shown().size(), 1u);
    EXPECT_EQ(m_messages->shown()[0].text, "确实要删除【联系人】这条记录吗？");
    EXPECT_EQ(m_messages->shown()[0].caption, "警告");
    EXPECT_EQ(query("select count(*) from Crm_LinkMan where CustId=1").rows.at(0).at(0).toText(),
              "1");
    // Customer 005 has no contacts, so no prompt is added and the table keeps its two remaining
    // rows.
    goToCustomer("005");
    m_window->DeleteFollowUp();
    EXPECT_EQ(m_messages->shown().size(), 1u) << "an empty tab asks nothing";
    EXPECT_EQ(query("select count(*) from Crm_LinkMan").rows.at(0).at(0).toText(), "2");
}

TEST_F(MainWindowTest, ClosingAsksAndTheTreeToggles)
{
    openWindow();
    // The checkable view entry mirrors the left panel's visibility in both directions.
    QAction *showTree = m_window->findChild<QAction *>("menuView_Tree");
    EXPECT_TRUE(showTree->isChecked());
    showTree->trigger();
    EXPECT_FALSE(widgets().panelLeft->isVisible());
    EXPECT_FALSE(showTree->isChecked());
    showTree->trigger();
    EXPECT_TRUE(widgets().panelLeft->isVisible());
    EXPECT_TRUE(showTree->isChecked());

    bool closed = false;
    // closed fires only after the user confirms. Answering No makes close() return false and keeps
    // the window shown.
    QObject::connect(m_window.get(), &client::TfrmMain::closed, [&] { closed = true; });
    m_messages->answer(MessageAnswer::No);
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(closed);
    m_messages->answer(MessageAnswer::Yes);
    EXPECT_TRUE(m_window->close());
    EXPECT_TRUE(closed);
    EXPECT_EQ(m_messages->shown().back().text, "确实要退出系统吗？");
    EXPECT_EQ(m_messages->shown().back().caption, "退出系统");
}

TEST_F(MainWindowTest, AboutShowsTheStartPictureInAboutModeAndNoCopyBypassesARight)
{
    exec("insert into AppUserGroup(ID,gName,bmid) values(5,'销售组',0)");
    // The account name set on NetCardInfo appears in the first status panel.
    client::NetCardInfo().CurrentAccountName = "演示帐套";
    openWindow("li", "(5)");
    EXPECT_EQ(widgets().statusPanels[0]->text(), "帐套：演示帐套");
    bool aboutMode = false;
    m_forms.reset(); // scripts stack: the newest goes first
    // The script records whether the shown form is a TfrmStart in about mode.
    m_forms = std::make_unique<client::ModalFormScript>([&](QDialog &form) {
        auto *start = qobject_cast<client::TfrmStart *>(&form);
        aboutMode = start && start->aboutMode();
    });
    m_window->findChild<QAction *>("menuHelp_About")->trigger();
    EXPECT_EQ(m_forms->shown(), std::vector<QString>{"frmStart"});
    EXPECT_TRUE(aboutMode);

    // 删除 is not granted to this user: neither the pop-up copy nor the tool button deletes.
    ASSERT_FALSE(m_window->findChild<QAction *>("mnuItem_Del")->isEnabled());
    goToCustomer("005");
    m_messages->answer(MessageAnswer::Yes);
    m_window->findChild<QAction *>("mnuItem_Del1")->trigger();
    m_window->findChild<QToolButton *>("btnDel")->click();
    EXPECT_TRUE(m_messages->texts().empty());
    EXPECT_EQ(listedNumbers().count("005"), 1u);

    // Granted again, both copies act through the entry.
    m_window->findChild<QAction *>("mnuItem_Del")->setEnabled(true);
    m_window->findChild<QAction *>("mnuItem_Del1")->trigger();
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{"确认要删除所选择数据吗？"});
    EXPECT_EQ(listedNumbers().count("005"), 0u);
}

TEST_F(MainWindowTest, FileMenuAndToolBarOpenTheirWindows)
{
    openWindow();
    struct Case
    {
        const char *action;
        const char *button;
        QString form;
    };
    // Print is reachable from both the menu and btnPrint, so that case expects the same form
    // twice; the other cases have no button.
    for (const Case &c : {Case{"menuFile_Print", "btnPrint", "GridPrintPreview"},
                          Case{"menuFile_Password", nullptr, "frmSysPassword"},
                          Case{"mnuAcount", nullptr, "frmZTManager"}}) {
        SCOPED_TRACE(c.action);
        m_forms.reset(); // scripts stack: the newest goes first
        // This script does nothing with a form; it only records the names of the forms shown.
        m_forms = std::make_unique<client::ModalFormScript>([](QDialog &) {});
        m_window->findChild<QAction *>(c.action)->trigger();
        if (c.button)
            m_window->findChild<QToolButton *>(c.button)->click();
        EXPECT_EQ(m_forms->shown(), std::vector<QString>(c.button ? 2 : 1, c.form));
    }
}

TEST_F(MainWindowTest, FindOpensFromTheButtonAndCtrlFOnlyWhileTheListIsOpen)
{
    openWindow();
    QString text;
    int column = -1;
    m_forms.reset(); // scripts stack: the newest goes first
    m_forms = std::make_unique<client::ModalFormScript>([&](QDialog &form) {
        text = form.findChild<QLineEdit *>("edtName")->text();
        column = form.findChild<QComboBox *>("edtCaption")->currentIndex();
    });
    // button clicks btnFind; key builds an action that sends F with the given modifiers to the
    // window.
    const auto button = [this] { widgets().button("btnFind")->click(); };
    const auto key = [this](Qt::KeyboardModifiers modifiers) {
        return [this, modifiers] { QTest::keyClick(m_window.get(), Qt::Key_F, modifiers); };
    };
    struct Case
    {
        const char *what;
        bool listOpen;
        std::function<void()> act;
        bool opens;
    };
    // Only plain Ctrl+F opens the dialog, and adding Shift or Alt does not. With Kh closed,
    // neither the button nor the key opens it.
    const Case cases[] = {
            {"btnFind", true, button, true},
            {"Ctrl+F", true, key(Qt::ControlModifier), true},
            {"Ctrl+Shift+F", true, key(Qt::ControlModifier | Qt::ShiftModifier), false},
            {"Ctrl+Alt+F", true, key(Qt::ControlModifier | Qt::AltModifier), false},
            {"btnFind, list closed", false, button, false},
            {"Ctrl+F, list closed", false, key(Qt::ControlModifier), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Once closed, the list stays closed for the remaining cases, which is why the closed-list
        // cases come last.
        if (!c.listOpen)
            m_data->Kh().close();
        // A closed dialog hands the activation back later; shortcuts need it.
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        const std::size_t before = m_forms->shown().size();
        // These sentinels show whether the script ran. When the dialog opens, it must start with
        // empty search text and the first column chosen.
        text = "unset";
        column = -1;
        c.act();
        EXPECT_EQ(m_forms->shown().size(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(m_forms->shown().back(), "frmFindPublic");
            EXPECT_EQ(text, "");
            EXPECT_EQ(column, 0);
        }
    }
}

TEST_F(MainWindowTest, FindMovesTheListToTheMatchAndItsFollowUpsFollow)
{
    openWindow();
    goToCustomer("005");
    m_forms.reset();
    // The script picks column 1 (简称) and searches for 乙, which matches 乙公司, customer 002.
    m_forms = std::make_unique<client::ModalFormScript>([](QDialog &form) {
        form.findChild<QComboBox *>("edtCaption")->setCurrentIndex(1); // 简称
        form.findChild<QLineEdit *>("edtName")->setText("乙");
        form.findChild<QPushButton *>("btOk")->click();
    });
    widgets().button("btnFind")->click();
    EXPECT_EQ(m_forms->cancelled(), 0) << "found: the dialog closed itself";
    EXPECT_EQ(m_data->Kh().fieldByName("BH").asString(), "002");
    // The follow-ups move with the found customer: one contact for CustId 2, and no message is
    // shown.
    EXPECT_TRUE(m_data->Crm_DataSet().commandText().ends_with("CustId=2"));
    EXPECT_EQ(m_data->Crm_DataSet().recordCount(), 1);
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST(MainGeometryTest, ListAndTreeFormsTakeTheirShareOfTheMainWindow)
{
    // Most expected values are written as the third or fourth argument less a fixed amount;
    // TreeHeight comes out as a fixed 400.
    const auto g = client::TMainGeometry::FromSizes(1107, 661, 1099, 600);
    EXPECT_EQ(g.BorderHeight, 61);
    EXPECT_EQ(g.ListHeight, 600 - 85);
    EXPECT_EQ(g.ListWidth, 1099 - 137);
    EXPECT_EQ(g.ListLeft, 553 - 481);
    EXPECT_EQ(g.TreeHeight, 400);
    EXPECT_EQ(g.TreeWidth, 1099 - 366);
}

TEST(CustomerTreeImageTest, NodesShowTheirImageByState)
{
    struct Case
    {
        bool children, expanded, selected;
        int image;
    };
    // A node with children shows image 1 when collapsed and unselected, and 0 when expanded or
    // selected. A leaf shows 2, or 3 when selected.
    for (const Case &c :
         {Case{true, false, false, 1}, Case{true, true, false, 0}, Case{true, false, true, 0},
          Case{false, false, false, 2}, Case{false, false, true, 3}})
        EXPECT_EQ(TCustomerTree::ImageIndex(c.children, c.expanded, c.selected), c.image);
}

} // namespace
} // namespace ko::test
