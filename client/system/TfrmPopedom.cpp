/*
 * Assigns function rights to user groups through three panes: a grid over AppUserGroup, a tree of
 * functions for the current group, and a tree of the chosen function's items. FormShow replaces
 * the groups dataset's handlers with an afterScroll of its own, so each move to another group
 * rebuilds the function tree from a query. Choosing a ticked function fills the item tree. Granted
 * items live on each function node as a comma list in FuncItemsRole, and CaptureItems writes the
 * item tree back into that node before the panel changes or a save. m_busy silences the tick
 * handlers while the code sets ticks itself, and closing restores the saved handlers.
 */
#include "client/system/TfrmPopedom.h"

#include "client/data/AllOrNothingApply.h"
#include "client/data/ClientDataSet.h"
#include "client/data/DataSetEventsStore.h"
#include "client/data/ScopedValue.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/session/Dm.h"
#include "client/session/ReferenceCheck.h"
#include "client/session/SystemFunctionRight.h"
#include "client/system/GroupRightsStore.h"
#include "client/system/RightsTreeRoutines.h"
#include "client/system/TfrmUserGroupEdit.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/WaitCursor.h"
#include "shared/Error.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ko::client {

namespace {

// Starting widths of the group grid and the function tree; the item tree gets the rest of
// DesignWidth.
constexpr int GroupGridWidth = 240;
constexpr int FuncTreeWidth = 280;

QString fieldText(const ClientDataSet &ds, const char *name)
{
    // Trimmed, so padded stored values compare equal; for example, a UserGroupNo of "3 " matches
    // group "3".
    return QString::fromStdString(ds.fieldByName(name).asString()).trimmed();
}

QString roleText(const QTreeWidgetItem &item, RightsRole role)
{
    return item.data(0, role).toString();
}

QTreeWidgetItem *newCheckItem(QTreeWidget &tree, const QString &text, bool ticked)
{
    // Items start at the top level; nestUnderParents moves them under their parents afterwards.
    auto *item = new QTreeWidgetItem(&tree, QStringList{text});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    setTicked(*item, ticked);
    return item;
}

QTreeWidget *newCheckTree(const char *name, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

} // namespace

TfrmPopedom::TfrmPopedom(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmPopedom");
    setWindowTitle("权限分配");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(DesignWidth, DesignHeight);
    buildActions();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    layout->addWidget(buildTrees(), 1);
    layout->addWidget(buildButtons());
}

TfrmPopedom::~TfrmPopedom()
{
    // A screen torn down without closing still gives the groups their handlers back.
    if (m_hooked)
        runGuarded([this] { FormClose(); });
}

void TfrmPopedom::buildActions()
{
    const auto action = [this](QAction *&a, const char *name, const QString &caption,
                               QStyle::StandardPixmap icon, void (TfrmPopedom::*slot)()) {
        a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(name);
        // Every action's trigger runs through guarded, like the other slots here.
        connect(a, &QAction::triggered, this, guarded(this, slot));
    };
    action(aAddGroup, "aAddGroup", "增加用户组", QStyle::SP_FileIcon, &TfrmPopedom::AddGroup);
    action(aModifyGroup, "aModifyGroup", "修改用户组", QStyle::SP_FileDialogDetailedView,
           &TfrmPopedom::ModifyGroup);
    action(aDeleteGroup, "aDeleteGroup", "删除用户组", QStyle::SP_TrashIcon,
           &TfrmPopedom::DeleteGroup);
    aReturn = new QAction(style()->standardIcon(QStyle::SP_DialogCloseButton), "返回", this);
    aReturn->setObjectName("aReturn");
    // reject ends in done, which runs FormClose once.
    connect(aReturn, &QAction::triggered, this, &QDialog::reject);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addActions({aAddGroup, aModifyGroup, aDeleteGroup});
    ToolBar1->addSeparator();
    ToolBar1->addAction(aReturn);
}

QAction *TfrmPopedom::mirror(QMenu &menu, const QString &caption, QAction *target,
                             const QKeySequence &shortcut)
{
    QAction *a = menu.addAction(caption);
    a->setShortcut(shortcut);
    if (!shortcut.isEmpty())
        addAction(a); // the key works while the menu is closed
    // The copy follows only later changes to the target's enabled state. Copies made here start
    // enabled, like their targets.
    connect(target, &QAction::changed, a, [a, target] { a->setEnabled(target->isEnabled()); });
    connect(a, &QAction::triggered, target, &QAction::trigger);
    return a;
}

void TfrmPopedom::buildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    QMenu *file = MainMenu1->addMenu("文件(&F)");
    connect(file->addAction("返回(&X)"), &QAction::triggered, this, &QDialog::reject);
    QMenu *edit = MainMenu1->addMenu("编辑(&E)");
    mirror(*edit, "增加(&A)", aAddGroup, QKeySequence(Qt::Key_Insert));
    mirror(*edit, "修改(&M)", aModifyGroup);
    // Only these Edit menu copies carry Insert and Ctrl+Delete; the popup copies have no keys, so
    // each key is registered once.
    mirror(*edit, "删除(&D)", aDeleteGroup, QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

void TfrmPopedom::buildGroupGrid()
{
    DBGrid1 = new DbGrid;
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setDataSource(&Data().dataSource("sAppUserGroup"));
    DBGrid1->addColumn("gName", "用户组", 100);
    DBGrid1->addColumn("mc", "所属部门", 100);
    // A double-click goes through ModifyGroup, which does nothing while aModifyGroup is disabled,
    // that is, when there is no group.
    connect(DBGrid1, &DbGrid::recordDoubleClicked, this, guarded(this, &TfrmPopedom::ModifyGroup));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    mirror(*PopupMenu1, "增加(&A)", aAddGroup);
    mirror(*PopupMenu1, "修改(&M)", aModifyGroup);
    mirror(*PopupMenu1, "删除(&D)", aDeleteGroup);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's point is relative to the grid's viewport, hence the mapping to screen
    // coordinates.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

QWidget *TfrmPopedom::buildTrees()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    buildGroupGrid();
    splitter->addWidget(DBGrid1);
    fcTreeView1 = newCheckTree("fcTreeView1", splitter);
    fcTreeView2 = newCheckTree("fcTreeView2", splitter);
    splitter->addWidget(fcTreeView1);
    splitter->addWidget(fcTreeView2);
    // Index 2 is the item tree, which takes up any change in the dialog's width.
    splitter->setStretchFactor(2, 1);
    splitter->setSizes(
            {GroupGridWidth, FuncTreeWidth, DesignWidth - GroupGridWidth - FuncTreeWidth});
    // Lets eventFilter turn Y and N key presses into ticks on the function tree.
    fcTreeView1->installEventFilter(this);
    connect(fcTreeView1, &QTreeWidget::itemChanged, this, guarded([this](QTreeWidgetItem *item) {
                // Ticks set by code while m_busy is on never reach the tick handlers.
                if (!m_busy && item)
                    funcNodeTicked(*item);
            }));
    connect(fcTreeView2, &QTreeWidget::itemChanged, this, guarded([this](QTreeWidgetItem *item) {
                if (!m_busy && item)
                    itemTicked(*item);
            }));
    connect(fcTreeView1, &QTreeWidget::currentItemChanged, this,
            guarded(this, &TfrmPopedom::funcNodeSelected));
    connect(fcTreeView1, &QTreeWidget::itemExpanded, this,
            guarded(this, &TfrmPopedom::funcNodeExpanded));
    return splitter;
}

QWidget *TfrmPopedom::buildButtons()
{
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 6, 8, 8);
    row->addStretch(1);
    btnApply = new QPushButton("应用[&A]", panel);
    btnApply->setObjectName("btnApply");
    btnApply->setEnabled(false);
    // Neither button becomes the dialog's Enter button when it has focus.
    btnApply->setAutoDefault(false);
    btnClose = new QPushButton("关闭", panel);
    btnClose->setObjectName("btnClose");
    btnClose->setAutoDefault(false);
    btnOK = new QPushButton("确定", panel);
    btnOK->setObjectName("btnOK");
    // Hidden but still wired: it saves and then accepts. If SaveRights throws, accept is never
    // reached and the dialog stays open.
    btnOK->hide();
    row->addWidget(btnApply);
    row->addWidget(btnClose);
    row->addWidget(btnOK);
    connect(btnApply, &QPushButton::clicked, this, guarded(this, &TfrmPopedom::SaveRights));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, guarded([this] {
                SaveRights();
                accept();
            }));
    return panel;
}

ClientDataSet &TfrmPopedom::groups() const
{
    return Data().dataSet("AppUserGroup");
}

// Life cycle ----------------------------------------------------------------------------------

void TfrmPopedom::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only, so showing the dialog again does not reopen the
    // groups.
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

void TfrmPopedom::FormShow()
{
    WaitCursor busy;
    ClientDataSet &ds = groups();
    // The groups' own handlers are saved before afterScroll is replaced. m_hooked tells FormClose
    // and the destructor that there is something to put back.
    m_savedEvents = SaveDataSetEvents(ds);
    m_hooked = true;
    QPointer<TfrmPopedom> self(this);
    // The QPointer makes a scroll after the dialog is destroyed do nothing.
    ds.events().afterScroll = [self](ClientDataSet &) {
        if (self)
            runGuarded([&] { self->groupScrolled(); });
    };
    // Opening moves to the first group, which loads its tree.
    m_loadedGroup.clear();
    ds.close();
    ds.open();
    updateGroupActions();
}

void TfrmPopedom::done(int result)
{
    // accept and reject both end here; m_closed limits FormClose to one run.
    if (!m_closed) {
        m_closed = true;
        runGuarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

void TfrmPopedom::FormClose()
{
    if (!m_hooked)
        return;
    m_hooked = false;
    ClientDataSet &ds = groups();
    // The dataset is closed while this dialog's handler is still in place; only then do the saved
    // handlers return.
    ds.close();
    RestoreDataSetEvents(ds, m_savedEvents);
}

void TfrmPopedom::groupScrolled()
{
    // Moving within the same group keeps the ticks not yet saved.
    if (GroupID() != m_loadedGroup)
        LoadFuncTree();
}

void TfrmPopedom::updateGroupActions()
{
    const bool any = groups().isOpen() && !groups().isEmpty();
    aModifyGroup->setEnabled(any);
    aDeleteGroup->setEnabled(any);
}

QString TfrmPopedom::GroupID() const
{
    const ClientDataSet &ds = groups();
    // "0" stands for no group, and also for a group with an empty ID. SaveRights saves nothing for
    // it.
    if (!ds.isOpen() || ds.isEmpty())
        return "0";
    const QString id = fieldText(ds, "ID");
    return id.isEmpty() ? "0" : id;
}

// The function tree ---------------------------------------------------------------------------

void TfrmPopedom::LoadFuncTree()
{
    WaitCursor hourglass;
    const QString group = GroupID();
    {
        // m_busy covers both the clear and the rebuild, so item changes and current-item changes
        // made here reach no handler.
        ScopedValue<bool> busy(m_busy, true);
        clearItems();
        fcTreeView1->clear();
        // Set before the query so that groupScrolled compares against this group from now on.
        m_loadedGroup = group;
        ClientDataSet &ds = Data().Tmpl();
        ds.close();
        ds.setCommandText(
                GroupRightsStore::TreeQuery(TSystemFunctionRight::FuncTreeTable(), group));
        ds.open();
        std::vector<QTreeWidgetItem *> created;
        for (ds.first(); !ds.eof(); ds.next()) {
            // A row is ticked when its UserGroupNo equals this group's ID; for group "3", rows
            // with "3" are ticked and all others are not.
            const bool granted = fieldText(ds, "UserGroupNo") == group;
            QTreeWidgetItem *node
                    = newCheckItem(*fcTreeView1, fieldText(ds, "FuncNodeName"), granted);
            node->setData(0, KeyRole, fieldText(ds, "FuncNodeNo"));
            node->setData(0, ParentKeyRole, fieldText(ds, "PrevNodeNo"));
            node->setData(0, ObjectTypeRole, fieldText(ds, "ObjectType"));
            node->setData(0, ObjectNameRole, fieldText(ds, "ObjectName"));
            node->setData(0, FuncItemsRole, fieldText(ds, "FuncItems"));
            created.push_back(node);
        }
        ds.close();
        nestUnderParents(*fcTreeView1, created);
        // Only functions are stored; a group of functions shows ticked while one of them is,
        // as ticking keeps it, so that ticking it is never taken for granting its whole branch.
        for (QTreeWidgetItem *node : created)
            if (isTicked(*node))
                propagateTickUp(*node);
    }
    // A tree that was just loaded holds nothing unsaved.
    btnApply->setEnabled(false);
    // This runs after m_busy ends, so funcNodeSelected fires and loads the first node's items.
    if (fcTreeView1->topLevelItemCount() > 0)
        fcTreeView1->setCurrentItem(fcTreeView1->topLevelItem(0));
}

void TfrmPopedom::clearItems()
{
    ScopedValue<bool> busy(m_busy, true);
    fcTreeView2->clear();
    // With no panel node, CaptureItems cannot write an empty panel into a function.
    m_panelNode = nullptr;
}

void TfrmPopedom::LoadItems(QTreeWidgetItem *node)
{
    clearItems();
    // Nothing is listed when there is no node or the node is unticked; m_panelNode stays null in
    // that case.
    if (!node || !isTicked(*node))
        return;
    ScopedValue<bool> busy(m_busy, true);
    const QString granted = roleText(*node, FuncItemsRole);
    ClientDataSet &ds = Data().Tmp();
    ds.close();
    ds.setCommandText(GroupRightsStore::ItemsQuery(roleText(*node, ObjectTypeRole)));
    ds.open();
    std::vector<QTreeWidgetItem *> created;
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString no = fieldText(ds, "FuncItemNo");
        // An item starts ticked when holdsFuncItem finds its number in the node's stored list.
        QTreeWidgetItem *item = newCheckItem(
                *fcTreeView2,
                QString("%1: %2").arg(fieldText(ds, "FuncItemName"), fieldText(ds, "FuncItemDesc")),
                holdsFuncItem(granted, no));
        item->setData(0, KeyRole, no);
        item->setData(0, ParentKeyRole, fieldText(ds, "PrevItemNo"));
        created.push_back(item);
    }
    ds.close();
    nestUnderParents(*fcTreeView2, created);
    fcTreeView2->expandAll();
    if (fcTreeView2->topLevelItemCount() > 0)
        fcTreeView2->setCurrentItem(fcTreeView2->topLevelItem(0));
    // Set last, and only for a ticked node whose items are now listed; CaptureItems writes back to
    // this node alone.
    m_panelNode = node;
}

void TfrmPopedom::CaptureItems()
{
    QTreeWidgetItem *node = m_panelNode;
    // A node without an object type keeps its stored list unchanged.
    if (!node || !isTicked(*node) || roleText(*node, ObjectTypeRole).isEmpty())
        return;
    QStringList granted;
    // Ticked items are joined by commas in tree order; if items 1 and 3 are ticked, the result is
    // "1,3".
    for (QTreeWidgetItem *item : treeOrder(*fcTreeView2))
        if (isTicked(*item))
            granted << roleText(*item, KeyRole);
    // setData on a function node emits itemChanged, and m_busy keeps that from counting as a tick.
    ScopedValue<bool> busy(m_busy, true);
    node->setData(0, FuncItemsRole, granted.join(','));
}

QStringList TfrmPopedom::allItemsOf(const QString &objectType) const
{
    // Shares Tmp with LoadItems and closes it, so it must not run while Tmp is being read.
    ClientDataSet &ds = Data().Tmp();
    ds.close();
    ds.setCommandText(GroupRightsStore::ItemsQuery(objectType));
    ds.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << fieldText(ds, "FuncItemNo");
    ds.close();
    return out;
}

void TfrmPopedom::funcNodeSelected(QTreeWidgetItem *current)
{
    // Current-item changes during rebuilds and clears are ignored.
    if (m_busy)
        return;
    // Ticks made in the item panel are kept when another node is chosen.
    CaptureItems();
    // A null current node clears the panel.
    LoadItems(current);
}

void TfrmPopedom::funcNodeExpanded(QTreeWidgetItem *node)
{
    if (m_busy || !node)
        return;
    CaptureItems();
    // One open branch per level; the top level keeps all of its branches.
    if (QTreeWidgetItem *parent = node->parent()) {
        // Expanding B under P collapses P's other children; top-level nodes have no parent, so
        // they all stay open.
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i) != node)
                parent->child(i)->setExpanded(false);
    }
}

// Ticking -------------------------------------------------------------------------------------

void TfrmPopedom::funcNodeTicked(QTreeWidgetItem &node)
{
    WaitCursor hourglass;
    // m_busy keeps the cascade's own tick changes from calling this handler again.
    ScopedValue<bool> busy(m_busy, true);
    // Every node cascadeTick reaches goes through applyNodeTick, which grants or withdraws that
    // node's items.
    cascadeTick(node, [this](QTreeWidgetItem &n) { applyNodeTick(n); });
    propagateTickUp(node);
    btnApply->setEnabled(true);
}

void TfrmPopedom::applyNodeTick(QTreeWidgetItem &node)
{
    const QString objectType = roleText(node, ObjectTypeRole);
    // Only leaves with an object type carry items; branches and untyped leaves keep their list.
    if (node.childCount() > 0 || objectType.isEmpty())
        return;
    // The panel is refilled or cleared when it shows this node, so it always matches the new list.
    const bool selected = fcTreeView1->currentItem() == &node;
    if (isTicked(node)) {
        // Ticking a function grants all of its items: every FuncItemNo its type lists, joined by
        // commas.
        node.setData(0, FuncItemsRole, allItemsOf(objectType).join(','));
        if (selected)
            LoadItems(&node);
    } else {
        node.setData(0, FuncItemsRole, QString());
        if (selected)
            clearItems();
    }
}

void TfrmPopedom::itemTicked(QTreeWidgetItem &item)
{
    WaitCursor hourglass;
    ScopedValue<bool> busy(m_busy, true);
    // Ticking an item goes up through propagateTickUp; unticking goes down through cascadeTick,
    // with no extra work per item.
    if (isTicked(item))
        propagateTickUp(item);
    else
        cascadeTick(item, [](QTreeWidgetItem &) {});
    // Item ticks stay in the item tree until CaptureItems moves them into their function node.
    btnApply->setEnabled(true);
}

bool TfrmPopedom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fcTreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QTreeWidgetItem *node = fcTreeView1->currentItem();
        // Y ticks and N unticks the current node; all other keys pass to the base.
        if (node && (key == Qt::Key_Y || key == Qt::Key_N)) {
            const bool tick = key == Qt::Key_Y;
            // A change of the mark is handled as a click on it would be.
            if (isTicked(*node) != tick)
                setTicked(*node, tick);
            // The key is consumed even when the mark already matched.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Saving --------------------------------------------------------------------------------------

void TfrmPopedom::SaveRights()
{
    const QString group = GroupID();
    if (group == "0")
        return; // no group, nothing of anyone's to save
    // The panel's ticks go into their node first, so the current function's list is up to date.
    CaptureItems();
    std::vector<GroupRight> rights;
    for (QTreeWidgetItem *node : treeOrder(*fcTreeView1)) {
        const QString objectName = roleText(*node, ObjectNameRole);
        // Nodes without an object name are never stored, whether ticked or not.
        if (objectName.isEmpty() || !isTicked(*node))
            continue;
        rights.push_back({roleText(*node, KeyRole), objectName, roleText(*node, FuncItemsRole)});
    }
    WaitCursor hourglass;
    // Replace is dated today; if it throws, Apply stays enabled for another try.
    GroupRightsStore::Replace(group, rights, QDate::currentDate());
    btnApply->setEnabled(false);
}

// Groups --------------------------------------------------------------------------------------

void TfrmPopedom::AddGroup()
{
    OpenUserGroupEdit("A", this);
    // The group count may change in the edit window, so the actions are refreshed afterwards.
    updateGroupActions();
}

void TfrmPopedom::ModifyGroup()
{
    // Guards the double-click path, which bypasses the action's enabled state.
    if (!aModifyGroup->isEnabled())
        return;
    OpenUserGroupEdit("M", this);
    updateGroupActions();
}

void TfrmPopedom::DeleteGroup()
{
    ClientDataSet &ds = groups();
    const bool any = ds.isOpen() && !ds.isEmpty();
    const QString name = any ? fieldText(ds, "gName") : QString();
    // Users name their groups by name and by ID: a renamed group is still theirs.
    if (IsReferenced("YHZ", name.toStdString()) || IsReferenced("YHZID", GroupID().toStdString()))
        return;
    if (!any)
        return;
    if (ShowMessageBox("确定要删除此用户组别吗?", "资料删除", MessageIcon::Question,
                       MessageButtons::YesNo, MessageAnswer::No)
        != MessageAnswer::Yes)
        return;
    // The ID is read before deleteRecord moves the dataset off the row.
    const QString id = GroupID();
    // Rights go first: rows left behind would be granted to a later group given the same ID.
    GroupRightsStore::DeleteAll(id);
    ds.deleteRecord();
    const auto refusal = applyAllOrNothing(ds);
    updateGroupActions();
    // A refusal is reported only after the actions match the dataset again.
    if (refusal)
        throw Error("用户组没有删除：" + *refusal);
}

} // namespace ko::client
