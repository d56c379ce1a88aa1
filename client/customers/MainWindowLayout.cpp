/*
 * Builds the main window's widget tree and gives later code named access to it. The constructor
 * creates the menus, the tool bar, a horizontal splitter and the status bar. The splitter holds
 * the customer tree panel on the left and, on the right, the customer grid over the follow-up tab
 * area. Nearly every widget gets an object name, and each is owned through a Qt parent chain that
 * reaches the window. action and button find children by those names and throw when they are
 * absent. onTriggered binds handlers through them and routes a tool button through its menu entry,
 * so the two share one enabled state.
 */
#include "client/customers/MainWindowLayout.h"

#include "client/customers/MainIcons.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/widgets/SlotGuard.h"
#include "shared/Error.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ko::client {

namespace {

QMenu *addMenu(QMainWindow &window, const QString &name, const QString &caption)
{
    // The menu is created by the window's menu bar and named, so name-based lookups can reach it.
    QMenu *menu = window.menuBar()->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

} // namespace

TMainWindowLayout::TMainWindowLayout(QMainWindow &window)
    : m_window(window)
{
    window.menuBar()->setObjectName("MainMenu1");
    buildMenus();
    buildToolBar();
    auto *splitter = new QSplitter(Qt::Horizontal, &window);
    splitter->setObjectName("Splitter1");
    splitter->addWidget(buildLeftPanel());
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // The customer grid gets stretch 1, so it takes all the height that the fixed-height tab area
    // below it leaves.
    customerGrid = new DbGrid(right);
    customerGrid->setObjectName("DBGridEhMain");
    customerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    customerGrid->horizontalHeader()->setSectionsMovable(true);
    customerGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    rightLayout->addWidget(customerGrid, 1);
    rightLayout->addWidget(buildTabArea());
    splitter->addWidget(right);
    // Only the right pane grows when the window is resized. The initial sizes are 185 and 1107 -
    // 185 = 922.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({LeftPanelWidth, DesignWidth - LeftPanelWidth});
    window.setCentralWidget(splitter);
    buildStatusBar();
}

QAction *TMainWindowLayout::addEntry(QMenu *menu, const QString &name, const QString &caption)
{
    // Entries belong to the window, so that the rights find them among its children.
    auto *entry = new QAction(caption, &m_window);
    entry->setObjectName(name);
    menu->addAction(entry);
    return entry;
}

void TMainWindowLayout::buildMenus()
{
    QMenu *file = addMenu(m_window, "menuFile", "文件");
    auto *dataIn = new QMenu("Excel数据导入", &m_window);
    dataIn->setObjectName("mnuDataIn");
    addEntry(dataIn, "menuDataIn_Asset", "导入资产信息");
    // The import submenu is built with its one entry but is hidden in the file menu.
    file->addMenu(dataIn)->setVisible(false);
    addEntry(file, "mnuBase", "基本资料");
    addEntry(file, "mnuDq", "地区资料");
    addEntry(file, "mnuBm", "部门资料");
    addEntry(file, "mnuYg", "员工资料");
    file->addSeparator();
    addEntry(file, "mnuUser", "用户管理");
    addEntry(file, "menuFile_Password", "更换密码");
    addEntry(file, "mnuSystemSet", "系统设置");
    addEntry(file, "mnuAcount", "帐套管理");
    addEntry(file, "mnuPopedom", "权限设置");
    file->addSeparator();
    addEntry(file, "menuFile_Print", "打印");
    file->addSeparator();
    addEntry(file, "menuFile_Exit", "退出");

    menuCustomer = addMenu(m_window, "menuCustomer", "客户管理");
    addEntry(menuCustomer, "mnuItem_New", "增加");
    addEntry(menuCustomer, "mnuItem_Edit", "修改");
    addEntry(menuCustomer, "mnuItem_Del", "删除");
    addEntry(menuCustomer, "mnuItem_Import", "导入客户");

    QMenu *statistics = addMenu(m_window, "menuStatistics", "统计");
    addEntry(statistics, "mnuTjfx", "客户统计分析");

    QMenu *report = addMenu(m_window, "mnuReport", "报表");
    // Both the entry and the report menu are hidden; the menu is hidden through its menuAction, so
    // its title disappears from the menu bar too.
    addEntry(report, "menuReport_AssetCard", "固定资产档案卡")->setVisible(false);
    report->menuAction()->setVisible(false);

    QMenu *view = addMenu(m_window, "menuView", "视图");
    QAction *showTree = addEntry(view, "menuView_Tree", "显示全部树");
    // The entry starts checked, matching the left tree panel being shown at start.
    showTree->setCheckable(true);
    showTree->setChecked(true);

    QMenu *help = addMenu(m_window, "menuHelp", "帮助");
    addEntry(help, "menuHelp_About", "关于");

    // This menu is only created and named here; it is not added to the menu bar.
    popGrid = new QMenu(&m_window);
    popGrid->setObjectName("PopGrid");
}

void TMainWindowLayout::buildToolBar()
{
    toolBar = new QToolBar(&m_window);
    toolBar->setObjectName("toobar_ko");
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(32, 32));
    m_window.addToolBar(toolBar);
    // A null pair marks a separator. The names double as keys into TMainIcons' look table, so
    // renaming one here loses its icon.
    const std::pair<const char *, const char *> buttons[] = {
            {"btnBase", "基本资料"}, {"btnNew", "增加"},        {"btnEdit", "修改"},
            {"btnDel", "删除"},      {nullptr, nullptr},        {"btnBm", "部门"},
            {"btnYg", "业务员"},     {"btnJieChu", "统计分析"}, {"btnFind", "查找"},
            {nullptr, nullptr},      {"btnExcel", "数据导出"},  {"btnPrint", "打印"},
            {nullptr, nullptr},      {"btnExit", "退出"},
    };
    for (const auto &[name, caption] : buttons) {
        if (!name) {
            toolBar->addSeparator();
            continue;
        }
        auto *button = new QToolButton(toolBar);
        button->setObjectName(name);
        button->setText(QString::fromUtf8(caption));
        button->setIcon(TMainIcons::ToolButton(name));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        toolBar->addWidget(button);
    }
}

QWidget *TMainWindowLayout::buildLeftPanel()
{
    panelLeft = new QWidget(&m_window);
    panelLeft->setObjectName("PanelLeft");
    // The left panel can shrink to half its width: 185 / 2 = 92 pixels with integer division.
    panelLeft->setMinimumWidth(LeftPanelWidth / 2);
    panelLeft->resize(LeftPanelWidth, panelLeft->height());
    auto *layout = new QVBoxLayout(panelLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(panelLeft);
    header->setObjectName("PanelTreeHeader");
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 2, 2, 2);
    auto *caption = new QLabel(" 全部客户", header);
    caption->setObjectName("LabelTreeHeader");
    headerLayout->addWidget(caption, 1);
    treeRefresh = new QToolButton(header);
    treeRefresh->setObjectName("btnTreeRefresh");
    treeRefresh->setToolTip("刷新");
    // These two buttons use the style's standard icons rather than drawn ones.
    treeRefresh->setIcon(m_window.style()->standardIcon(QStyle::SP_BrowserReload));
    treeRefresh->setAutoRaise(true);
    headerLayout->addWidget(treeRefresh);
    treeClose = new QToolButton(header);
    treeClose->setObjectName("btnTreeClose");
    treeClose->setToolTip("关闭");
    treeClose->setIcon(m_window.style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    treeClose->setAutoRaise(true);
    headerLayout->addWidget(treeClose);
    layout->addWidget(header);
    tree = new QTreeWidget(panelLeft);
    tree->setObjectName("fcTreeView1");
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setExpandsOnDoubleClick(true);
    layout->addWidget(tree, 1);
    return panelLeft;
}

QWidget *TMainWindowLayout::buildTabArea()
{
    auto *area = new QWidget(&m_window);
    area->setObjectName("PanelTabBottom");
    // The fixed 195-pixel height means that only the customer grid above changes height with the
    // window.
    area->setFixedHeight(TabAreaHeight);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs = new QTabBar(area);
    tabs->setObjectName("RzTabBottom");
    // These captions and their order must match TFollowUpTabs::Tabs, whose entries are picked by
    // this bar's index. openFollowUpEdit also picks its window by the same caption text.
    for (const char *caption : {"联系人", "售后回访", "客户跟进", "合同管理", "销售机会"})
        tabs->addTab(QString::fromUtf8(caption));
    layout->addWidget(tabs);
    auto *strip = new QWidget(area);
    strip->setObjectName("PanelTabButtons");
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(2, 2, 2, 2);
    // The "&" makes Alt+A, Alt+E and Alt+D the buttons' shortcuts.
    btnAdd = new QPushButton("增加(&A)", strip);
    btnAdd->setObjectName("btnAdd");
    btnModify = new QPushButton("修改(&E)", strip);
    btnModify->setObjectName("btnModify");
    btnDelete = new QPushButton("删除(&D)", strip);
    btnDelete->setObjectName("btnDelete");
    for (QPushButton *b : {btnAdd, btnModify, btnDelete})
        stripLayout->addWidget(b);
    stripLayout->addStretch(1);
    layout->addWidget(strip);
    followUpGrid = new DbGrid(area);
    followUpGrid->setObjectName("DBGridEh1");
    followUpGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(followUpGrid, 1);
    return area;
}

void TMainWindowLayout::buildStatusBar()
{
    auto *bar = new QStatusBar(&m_window);
    bar->setObjectName("StatusBar1");
    m_window.setStatusBar(bar);
    // Four labels with minimum widths of 180, 120, 110 and 50; only the last (i == 3) gets stretch
    // 1 and takes the rest of the bar.
    for (int i = 0; i < 4; ++i) {
        statusPanels[i] = new QLabel(bar);
        statusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i + 1));
        statusPanels[i]->setMinimumWidth(StatusPanelWidths[i]);
        bar->addWidget(statusPanels[i], i == 3 ? 1 : 0);
    }
}

QAction *TMainWindowLayout::action(const QString &name) const
{
    // findChild searches all descendants, so an action owned by the window, as addEntry makes
    // them, is found whichever menu shows it; the first match is returned.
    auto *found = m_window.findChild<QAction *>(name);
    if (!found)
        throw Error("no menu entry " + name.toStdString());
    return found;
}

QToolButton *TMainWindowLayout::button(const QString &name) const
{
    // Tool bar buttons and the tree header buttons are both descendants of the window, so either
    // kind can be found here by name.
    auto *found = m_window.findChild<QToolButton *>(name);
    if (!found)
        throw Error("no tool button " + name.toStdString());
    return found;
}

void TMainWindowLayout::onTriggered(const QString &entry, const QString &toolButton,
                                    const std::function<void()> &handler) const
{
    // With no menu entry, the button alone drives the handler.
    if (entry.isEmpty()) {
        // Using the window as the context object ends the connection when the window is destroyed.
        QObject::connect(button(toolButton), &QToolButton::clicked, &m_window, guarded(handler));
        return;
    }
    QAction *source = action(entry);
    QObject::connect(source, &QAction::triggered, &m_window, guarded(handler));
    if (toolButton.isEmpty())
        return;
    // The button is another way to the entry: it goes through the entry and follows its right.
    QToolButton *copy = button(toolButton);
    // The click triggers the action instead of calling the handler directly, so the handler is
    // connected once and runs through the entry's triggered signal.
    QObject::connect(copy, &QToolButton::clicked, source, &QAction::trigger);
    // The button copies the entry's enabled state now and again on every change of the action.
    FollowEnabled(*source, *copy);
}

} // namespace ko::client
