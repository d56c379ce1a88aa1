/*
 * Builds and drives the client's main window. The constructor loads the user's rights, lays out
 * the customer grid and binds the follow-up grid, then opens the customer list and builds the
 * tree. It then connects the reconnect, tab and tree signals. Moving through the customer list
 * reloads the current tab's follow-up records, so the list, the tabs and the follow-up grid all
 * work on the data module's customer and follow-up datasets. Deletes go through ApplyOrUndo, so a
 * refused change does not stay behind. The customer dataset's handlers are saved before being
 * replaced, and the destructor puts them back.
 */
#include "client/customers/frmMainUnit.h"

#include "client/basedata/OpenBaseData.h"
#include "client/customers/CustomerEditWiring.h"
#include "client/customers/CustomerTree.h"
#include "client/customers/FollowUpButtons.h"
#include "client/customers/FollowUpTabs.h"
#include "client/customers/MainWindowLayout.h"
#include "client/customers/OpenCustomImport.h"
#include "client/customers/Start.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/export/GridExport.h"
#include "client/forms/FindPublic.h"
#include "client/personnel/OpenEmployees.h"
#include "client/print/GridPrinter.h"
#include "client/session/ConnectionKeeper.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/session/NetCardInfo.h"
#include "client/session/Password.h"
#include "client/session/ZTManager.h"
#include "client/session/ZTVersion.h"
#include "client/system/OpenPopedom.h"
#include "client/system/OpenSysUser.h"
#include "client/system/OpenSystemSet.h"
#include "client/widgets/MainGeometry.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/SongFont.h"
#include "shared/Error.h"
#include "shared/sql/RunSql.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace ko::client {

namespace {

// One column of the customer grid: its field, the width handed to addColumn, and whether it starts
// shown.
struct CustomerColumn
{
    const char *field;
    int width;
    bool visible;
};

// Titles come from the fields' captions.
constexpr CustomerColumn CustomerColumns[] = {
        {"BH", 47, true},    {"MC", 0, true},    {"QC", 0, true},    {"aDQMC", 0, true},
        {"LXR", 68, true},   {"DH", 92, true},   {"CZ", 103, true},  {"DZ", 0, true},
        {"YB", 58, true},    {"WZ", 147, true},  {"DY", 149, true},  {"KHYH", 0, false},
        {"YHZH", 0, false},  {"NSH", 0, false},  {"YXJE", 0, false}, {"QMJE", 0, false},
        {"aSJJE", 0, false}, {"XYED", 0, false}, {"ZT", 0, false},   {"BZ", 0, false},
};

/// Applies the pending changes at once; when the server refuses any (the reconcile handling has
/// reported it) or cannot be reached, every change is undone, so nothing lingers looking applied.
void ApplyOrUndo(ClientDataSet &dataSet)
{
    // A positive result counts refused rows; one refusal undoes every pending change, applied ones
    // included.
    try {
        if (dataSet.applyUpdates(-1) > 0)
            dataSet.cancelUpdates();
    } catch (...) {
        // A thrown failure also undoes the changes, and then the exception goes on to the caller.
        dataSet.cancelUpdates();
        throw;
    }
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_layout(std::make_unique<TMainWindowLayout>(*this))
{
    setObjectName("frmMain");
    resize(TMainWindowLayout::DesignWidth, TMainWindowLayout::DesignHeight);
    applyFont();
    connectActions();
    ConnectCustomerEdit(*this);

    // Rights are loaded for the logged-in user before the menus are set from them. The import
    // check follows, so it can disable an entry that ApplyMenuRights left enabled.
    TSystemFunctionRight &rights = Global().SystemFunctionRight();
    rights.LoadRights(Global().UserCode, TSystemFunctionRight::FuncTreeTable());
    rights.ApplyMenuRights(*this);
    // Importing adds customers: besides its own right it needs the right to add them.
    if (!rights.HasMenuRight("mnuItem_New"))
        findChild<QAction *>("mnuItem_Import")->setEnabled(false);
    MainGeometry() = TMainGeometry::Of(*this);
    buildPopGrid();
    fillStatusBar();
    setTitles();
    setUpCustomerColumns();
    // The tree is only filled by Build, after the customer list is open.
    m_tree = std::make_unique<TCustomerTree>(*m_layout->tree, Data().ZC_Tree());
    // Bound before the list opens: opening it scrolls to the first customer, which loads the
    // first tab's records once.
    Data().sEditTable().setDataSet(&Data().Crm_DataSet());
    m_layout->followUpGrid->setDataSource(&Data().sEditTable());
    m_layout->tabs->setCurrentIndex(0);
    openCustomers();
    m_tree->Build();
    // After a reconnect, Reopen reads the list and the follow-up records again; a tab change
    // reloads the follow-up records.
    m_keeper = new ConnectionKeeper(this);
    connect(m_keeper, &ConnectionKeeper::reconnected, this, guarded(this, &TfrmMain::Reopen));
    connect(m_layout->tabs, &QTabBar::currentChanged, this,
            guarded(this, &TfrmMain::RefreshFollowUps));
    connect(m_layout->tree, &QTreeWidget::itemDoubleClicked, this,
            guarded([this] { NarrowToNode(m_layout->tree->currentItem()); }));
}

TfrmMain::~TfrmMain()
{
    // The data module outlives the window: it must not call back into it.
    try {
        // These are the handlers saved in openCustomers, so the afterScroll handler that captures
        // this window goes away with it.
        Data().Kh().events() = m_savedKhEvents;
    } catch (const Error &) {
        // No data module any more: nothing left to call back.
    }
}

void TfrmMain::applyFont()
{
    // A Song family is used at 9 points only when one is installed; otherwise the default font
    // stays.
    if (const QString family = InstalledSongFamily(); !family.isEmpty())
        setFont(QFont(family, 9));
}

void TfrmMain::connectActions()
{
    const TMainWindowLayout &l = *m_layout;
    // Each call names a menu action and a tool button that share the handler, and either name may
    // be empty.
    l.onTriggered("mnuItem_Del", "btnDel", [this] { DeleteCustomer(); });
    l.onTriggered("mnuItem_Import", "", [this] { ImportCustomers(); });
    l.onTriggered("menuFile_Exit", "btnExit", [this] { close(); });
    l.onTriggered("menuView_Tree", "", [this] { ToggleTree(); });
    l.onTriggered("", "btnExcel",
                  [this] { TGridExport::Run(*m_layout->customerGrid, windowTitle(), this); });
    l.onTriggered("", "btnFind", [this] { FindCustomer(); });
    l.onTriggered("menuHelp_About", "", [this] { ShowAbout(); });
    l.onTriggered("menuFile_Password", "", [] { ShowModalForm<TfrmSysPassword>(); });
    l.onTriggered("mnuAcount", "", [] { ShowModalForm<TfrmZTManager>(); });
    l.onTriggered("mnuSystemSet", "", [this] { OpenSystemSet(this); });
    l.onTriggered("mnuUser", "", [this] { OpenSysUser(this); });
    l.onTriggered("mnuPopedom", "", [this] { OpenPopedom(this); });
    // The tree shows regions and classifications: it follows what their windows changed.
    l.onTriggered("mnuBase", "btnBase", [this] {
        OpenPub_ProjectFrm();
        m_tree->Build();
    });
    l.onTriggered("mnuDq", "", [this] {
        OpenDqFrm();
        m_tree->Build();
    });
    l.onTriggered("mnuBm", "btnBm", [] { OpenDepartFrm(); });
    l.onTriggered("mnuYg", "btnYg", [this] { OpenEmployees(this); });
    l.onTriggered("menuFile_Print", "btnPrint",
                  [this] { TGridPrinter::Run(*m_layout->customerGrid, windowTitle(), this); });
    connect(l.btnDelete, &QPushButton::clicked, this, guarded(this, &TfrmMain::DeleteFollowUp));
    connectFollowUpButtons(*this, l);
    // Ctrl alone: Ctrl+Shift+F and the like are not this key.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, guarded(this, &TfrmMain::FindCustomer));
    connect(l.treeClose, &QToolButton::clicked, this, guarded(this, &TfrmMain::ToggleTree));
    // The click point is in viewport coordinates, so it is mapped to the screen before the popup
    // opens.
    connect(l.customerGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_layout->popGrid->popup(m_layout->customerGrid->viewport()->mapToGlobal(at));
    });
}

void TfrmMain::buildPopGrid()
{
    // Copies of the customer menu: each acts through its entry and only where the entry may.
    for (QAction *source : m_layout->menuCustomer->actions()) {
        auto *copy = new QAction(source->icon(), source->text(), m_layout->popGrid);
        // The suffix keeps the copies' names apart from the sources'; for example, mnuItem_Del
        // becomes mnuItem_Del1.
        copy->setObjectName(source->objectName() + "1");
        copy->setVisible(source->isVisible());
        copy->setSeparator(source->isSeparator());
        // Triggering a copy triggers its source, so the source's own handler runs, and
        // FollowEnabled keeps the copy's enabled state in step.
        connect(copy, &QAction::triggered, source, &QAction::trigger);
        TMainWindowLayout::FollowEnabled(*source, *copy);
        m_layout->popGrid->addAction(copy);
    }
}

QString TfrmMain::ProductNotice(int year)
{
    // The year is padded to four digits with zeros, so 987 shows as 0987.
    return QStringLiteral("版权所有（2004-%1）Korin软件工作室").arg(year, 4, 10, QChar('0'));
}

void TfrmMain::fillStatusBar()
{
    QLabel *const *panels = m_layout->statusPanels;
    // The four panels show the account name, the operator, today's date as yyyy-MM-dd, and the
    // notice for the current year.
    panels[0]->setText("帐套：" + NetCardInfo().CurrentAccountName);
    panels[1]->setText("操作员：" + Global().UserName);
    panels[2]->setText("时间：" + QDate::currentDate().toString("yyyy-MM-dd"));
    panels[3]->setText(ProductNotice(QDate::currentDate().year()));
}

void TfrmMain::setTitles()
{
    // The title is kept in the shared NetCardInfo object as well as set on this window.
    NetCardInfo().AppTitle = QString::fromUtf8(ProductTitle) + QString::fromUtf8(ProductVersion);
    setWindowTitle(NetCardInfo().AppTitle);
}

void TfrmMain::setUpCustomerColumns()
{
    DbGrid &grid = *m_layout->customerGrid;
    grid.setDataSource(&Data().dataSource("sKh"));
    // The grid takes the table's order; hidden columns are still added, only not shown.
    for (const CustomerColumn &c : CustomerColumns)
        grid.addColumn(c.field, {}, c.width)->setVisible(c.visible);
}

void TfrmMain::openCustomers()
{
    ClientDataSet &kh = Data().Kh();
    // The handlers are saved before afterScroll is replaced, so the destructor can restore them.
    m_savedKhEvents = kh.events();
    kh.events().afterScroll = [this](ClientDataSet &) { RefreshFollowUps(); };
    // Clearing the command text drops any narrowing a tree node set before the list opens again.
    kh.close();
    kh.setCommandText({});
    kh.open();
}

void TfrmMain::NarrowToNode(QTreeWidgetItem *node)
{
    // A node without a condition leaves the list as it is.
    const std::optional<QString> condition = TCustomerTree::ConditionFor(node);
    if (!condition)
        return;
    // A failed query leaves the list closed; it says nothing, unless the server is gone.
    if (!sql::RunSql(Data().Kh(), TCustomerTree::CustomerQuery(*condition).toStdString(), true))
        Data().RequireConnection();
}

void TfrmMain::Reopen()
{
    // The new module holds none of the old cursors: the list reads its query again, keeping
    // the narrowing the user made, and the follow-up tab its records.
    ClientDataSet &kh = Data().Kh();
    // Unlike openCustomers, the command text is kept, so the narrowing stays.
    kh.close();
    kh.open();
    RefreshFollowUps();
    // The notice stays for ReconnectedNoticeMs, 10000 ms.
    statusBar()->showMessage(QStringLiteral("已重新连接到服务器"), ReconnectedNoticeMs);
}

void TfrmMain::ImportCustomers()
{
    // When nothing was stored, the list and the tree stay as they are.
    if (!OpenCustomImport())
        return;
    // The list shows the imported customers, the tree any region the import made.
    ClientDataSet &kh = Data().Kh();
    kh.close();
    kh.open();
    m_tree->Build();
}

void TfrmMain::RefreshFollowUps()
{
    const int tab = m_layout->tabs->currentIndex();
    // Qt gives -1 when the tab bar has no current tab, and then there is no record kind to load.
    if (tab < 0)
        return;
    // The customer is taken from the current row of the customer list.
    TFollowUpTabs::Show(tab, TFollowUpTabs::CustomerId(Data().Kh()), *m_layout->followUpGrid,
                        Data().Crm_DataSet());
}

void TfrmMain::DeleteCustomer()
{
    ClientDataSet &kh = Data().Kh();
    // There is nothing to delete on a closed or empty list, and no question is asked.
    if (!kh.isOpen() || kh.isEmpty())
        return;
    if (ShowMessageBox("确认要删除所选择数据吗？", "提示", MessageIcon::Warning,
                       MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    kh.deleteRecord();
    // Applying only happens when the delete left a pending change behind.
    if (kh.changeCount() > 0)
        ApplyOrUndo(kh);
}

void TfrmMain::DeleteFollowUp()
{
    ClientDataSet &records = Data().Crm_DataSet();
    if (!records.isOpen() || records.isEmpty())
        return;
    // The current tab's caption names the kind of record in the question.
    const QString caption = m_layout->tabs->tabText(m_layout->tabs->currentIndex());
    if (ShowMessageBox("确实要删除【" + caption + "】这条记录吗？", "警告", MessageIcon::Question,
                       MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    records.deleteRecord();
    ApplyOrUndo(records);
}

void TfrmMain::FindCustomer()
{
    ClientDataSet &kh = Data().Kh();
    if (!kh.isOpen())
        return;
    TfrmFindPublic::Find(*m_layout->customerGrid, kh, {QString(), 0});
}

void TfrmMain::ToggleTree()
{
    // isVisibleTo(this) reads the panel's own state, so the toggle also works while the window
    // itself is hidden.
    const bool show = !m_layout->panelLeft->isVisibleTo(this);
    m_layout->panelLeft->setVisible(show);
    // The menu's check mark follows the panel.
    m_layout->action("menuView_Tree")->setChecked(show);
}

void TfrmMain::ShowAbout()
{
    // The About box is the start form in about mode, shown modally and destroyed on return.
    TfrmStart about(this);
    SetFormHint(&about, TfrmStart::AboutHint);
    about.setAboutMode(true);
    ExecModalForm(about);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Once closing is confirmed, later close events pass without asking again.
    if (m_closed) {
        event->accept();
        return;
    }
    if (ShowMessageBox("确实要退出系统吗？", "退出系统", MessageIcon::Question,
                       MessageButtons::YesNo)
        != MessageAnswer::Yes) {
        event->ignore();
        return;
    }
    m_closed = true;
    // The server connections are dropped before the close is accepted and closed() is emitted.
    runGuarded([] { Data().disconnectAll(); });
    event->accept();
    emit closed();
}

} // namespace ko::client
