/*
 * A tree-and-list editing window over one master dataset, which a caller attaches to dsMast;
 * master() throws while none is attached. The tree on the left and the list grid both follow
 * dsMast, and the second tab holds the detail sheet. On the first show FormShow installs the
 * dataset's insert, edit and post handlers, then opens the dataset. Every post is applied at once
 * in afterPost; when the apply is refused, the row goes back into edit state with its earlier key.
 * updateActions enables the tool bar actions from the dataset's state, and selectQuietly keeps the
 * tree's selection on the current row without moving the dataset again.
 */
#include "client/forms/TTreeModelFrm.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbControl.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/TstDBTree.h"
#include "client/export/GridExport.h"
#include "client/forms/TKingFilterDialog.h"
#include "client/print/GridPrinter.h"
#include "client/session/NetCardInfo.h"
#include "client/session/ReferenceCheck.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/MainGeometry.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SilentAbort.h"
#include "client/widgets/SlotGuard.h"
#include "shared/sql/SqlLiterals.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ko::client {

namespace {

// Minimum width of each tool button.
constexpr int ToolButtonWidth = 55;
// Starting width of the tree pane; the tab pane gets DesignWidth minus this.
constexpr int TreeWidth = 200;

QIcon standardIcon(const QWidget &window, QStyle::StandardPixmap pixmap)
{
    return window.style()->standardIcon(pixmap);
}

/// A key as it goes into SQL: numbers as they are, other texts quoted.
std::string keyLiteral(const Field &keyField, const QString &key)
{
    // Example: key "12" on a numeric field goes in as 12; "12a", or any key on a text field, goes
    // in through sql::quoteText.
    bool number = false;
    key.toLongLong(&number);
    return keyField.isNumeric() && number ? key.toStdString() : sql::quoteText(key.toStdString());
}

} // namespace

TTreeModelFrm::TTreeModelFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("TreeModelFrm");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(DesignWidth, DesignHeight);
    // Created without a dataset; the master dataset is attached to dsMast from outside.
    dsMast = new DataSource(this);
    dsMast->setObjectName("dsMast");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildActions();
    buildToolBar();
    layout->addWidget(ToolBar1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    stDBTree1 = new TstDBTree(splitter);
    stDBTree1->setObjectName("stDBTree1");
    stDBTree1->zncOptions = TTreeOption::stRootNode | TTreeOption::stMutexExpand;
    const QIcon folderOpen = standardIcon(*this, QStyle::SP_DirOpenIcon);
    const QIcon folder = standardIcon(*this, QStyle::SP_DirClosedIcon);
    const QIcon leaf = standardIcon(*this, QStyle::SP_FileIcon);
    stDBTree1->setImages({folderOpen, folder, leaf, leaf});
    RzPageTree = new QTabWidget(splitter);
    RzPageTree->setObjectName("RzPageTree");
    TabSheetLB = new QWidget;
    TabSheetLB->setObjectName("TabSheetLB");
    auto *listLayout = new QVBoxLayout(TabSheetLB);
    listLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new DbGrid(TabSheetLB);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setDataSource(dsMast);
    listLayout->addWidget(DBGrid1);
    TabSheetZL = new QWidget;
    TabSheetZL->setObjectName("TabSheetZL");
    RzPageTree->addTab(TabSheetLB, "列表");
    RzPageTree->addTab(TabSheetZL, "详细资料");
    splitter->addWidget(stDBTree1);
    splitter->addWidget(RzPageTree);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({TreeWidth, DesignWidth - TreeWidth});
    layout->addWidget(splitter, 1);

    stDBTree1->setDataSource(dsMast);
    connect(stDBTree1, &QTreeWidget::currentItemChanged, this,
            guarded(this, &TTreeModelFrm::treeSelectionChanged));
    connect(DBGrid1, &DbGrid::recordDoubleClicked, this,
            guarded(this, &TTreeModelFrm::acModifyExecute));
    // A moved row reselects its tree node, and data or state changes refresh the actions.
    connect(dsMast, &DataSource::scrolled, this, guarded(this, &TTreeModelFrm::followCurrentRow));
    connect(dsMast, &DataSource::dataChange, this, guarded(this, &TTreeModelFrm::updateActions));
    connect(dsMast, &DataSource::stateChanged, this, guarded(this, &TTreeModelFrm::updateActions));
}

TTreeModelFrm::~TTreeModelFrm() = default;

// Stores the new action through the reference; QDialog::addAction puts it on the window so its
// shortcut works while the window is active.
QAction *TTreeModelFrm::addAction(QAction *&action, const char *name, const QString &caption,
                                  const QKeySequence &shortcut)
{
    action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    QDialog::addAction(action);
    return action;
}

void TTreeModelFrm::buildActions()
{
    addAction(acModify, "acModify", "编辑");
    addAction(acInsert, "acInsert", "新增", QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(acSave, "acSave", "保存", QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(asCancelDS, "asCancelDS", "取消");
    addAction(acDelete, "acDelete", "删除", QKeySequence(Qt::CTRL | Qt::Key_D));
    addAction(acSearch, "acSearch", "查找");
    addAction(acAll, "acAll", "过滤");
    addAction(acPrint, "acPrint", "打印", QKeySequence(Qt::CTRL | Qt::Key_P));
    // Esc reaches reject(), which leaves as this action does.
    addAction(acReturn, "acReturn", "返回");
    addAction(acPrior, "acPrior", "前条", QKeySequence(Qt::CTRL | Qt::Key_Up));
    addAction(acNext, "acNext", "后条", QKeySequence(Qt::CTRL | Qt::Key_Down));
    addAction(aSelectExit, "aSelectExit", "选中退出");
    aSelectExit->setVisible(false);
    acModify->setIcon(standardIcon(*this, QStyle::SP_FileDialogDetailedView));
    acInsert->setIcon(standardIcon(*this, QStyle::SP_FileIcon));
    acSave->setIcon(standardIcon(*this, QStyle::SP_DialogSaveButton));
    asCancelDS->setIcon(standardIcon(*this, QStyle::SP_DialogCancelButton));
    acDelete->setIcon(standardIcon(*this, QStyle::SP_TrashIcon));
    acSearch->setIcon(standardIcon(*this, QStyle::SP_FileDialogContentsView));
    acAll->setIcon(standardIcon(*this, QStyle::SP_FileDialogListView));
    acPrint->setIcon(standardIcon(*this, QStyle::SP_ComputerIcon));
    acReturn->setIcon(standardIcon(*this, QStyle::SP_DialogCloseButton));

    const auto on = [this](QAction *action, void (TTreeModelFrm::*handler)()) {
        connect(action, &QAction::triggered, this, guarded(this, handler));
    };
    on(acModify, &TTreeModelFrm::acModifyExecute);
    on(acInsert, &TTreeModelFrm::acInsertExecute);
    // acSaveExecute returns bool, so it goes through a lambda instead of the helper's void member
    // pointer.
    connect(acSave, &QAction::triggered, this, guarded([this] { acSaveExecute(); }));
    on(asCancelDS, &TTreeModelFrm::asCancelDSExecute);
    on(acDelete, &TTreeModelFrm::acDeleteExecute);
    on(acSearch, &TTreeModelFrm::acSearchExecute);
    connect(acAll, &QAction::triggered, this, guarded([this] { acAllExecute(); }));
    on(acPrint, &TTreeModelFrm::acPrintExecute);
    on(acReturn, &TTreeModelFrm::acReturnExecute);
    on(acPrior, &TTreeModelFrm::acPriorExecute);
    on(acNext, &TTreeModelFrm::acNextExecute);
}

void TTreeModelFrm::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    // A non-empty caption replaces only the button's text, so "BtnNew" reads "增加" while the action
    // keeps "新增".
    const auto button = [this](QAction *action, const char *name, const QString &caption = {}) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setDefaultAction(action);
        if (!caption.isEmpty())
            b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(ToolButtonWidth);
        ToolBar1->addWidget(b);
        return b;
    };
    button(acModify, "btnModify");
    ToolBar1->addSeparator();
    button(acInsert, "BtnNew", "增加");
    button(acSave, "BtnSave");
    button(asCancelDS, "BtnCancel");
    button(acDelete, "BtnDelete");
    ToolBar1->addSeparator();
    button(acSearch, "btnSearch");
    button(acAll, "btnAll");
    button(acPrint, "btnPrint");
    ToolBar1->addSeparator();
    PopOut = new QMenu(this);
    PopOut->setObjectName("PopOut");
    pmnExcel = PopOut->addAction("导出为Excel");
    pmnExcel->setObjectName("pmnExcel");
    connect(pmnExcel, &QAction::triggered, this, guarded(this, &TTreeModelFrm::acExcelExecute));
    btnExcel = new QToolButton(ToolBar1);
    btnExcel->setObjectName("btnExcel");
    btnExcel->setText("数据导出");
    btnExcel->setIcon(standardIcon(*this, QStyle::SP_DriveFDIcon));
    btnExcel->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnExcel->setAutoRaise(true);
    btnExcel->setMinimumWidth(ToolButtonWidth);
    btnExcel->setMenu(PopOut);
    // Clicking the button exports at once, and its arrow opens the menu.
    btnExcel->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnExcel, &QToolButton::clicked, this, guarded(this, &TTreeModelFrm::acExcelExecute));
    ToolBar1->addWidget(btnExcel);
    button(aSelectExit, "btnSelectExit");
    // A widget on a tool bar hides through the bar's action for it.
    ToolBar1->actions().constLast()->setVisible(false);
    ToolBar1->addSeparator();
    button(acReturn, "BtnExit");
}

// Every row operation reaches the dataset here, so without one they fail with this Error.
ClientDataSet &TTreeModelFrm::master() const
{
    ClientDataSet *ds = dsMast->dataSet();
    if (!ds)
        throw Error("The window has no master dataset");
    return *ds;
}

// Default key field, used for the remembered key, the next-key query and the key checks.
QString TTreeModelFrm::KeyFieldName() const
{
    return "ID";
}

QString TTreeModelFrm::NameFieldName() const
{
    return "MC";
}

bool TTreeModelFrm::editing() const
{
    const ClientDataSet *ds = dsMast->dataSet();
    return ds && ds->editing();
}

// Showing and leaving -------------------------------------------------------------------------

void TTreeModelFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs only on the first show.
    if (!std::exchange(m_shown, true))
        runGuarded([this] { FormShow(); });
}

// The handlers are installed before the dataset opens, and the saved tree-window size is applied
// only when both its sides are positive.
void TTreeModelFrm::FormShow()
{
    DBGrid1->setFooterVisible(false);
    installHandlers();
    RzPageTree->setCurrentWidget(TabSheetLB);
    ClientDataSet &ds = master();
    if (!ds.isOpen())
        ds.open();
    stDBTree1->expandAll();
    stDBTree1->setFocus();
    // Selects the current row's node without moving the dataset back.
    selectQuietly(stDBTree1->CurrentNode());
    DBGrid1->setSortOnTitleClick(true);
    const TMainGeometry &g = MainGeometry();
    if (g.TreeHeight > 0 && g.TreeWidth > 0)
        resize(g.TreeWidth, g.TreeHeight);
    updateActions();
}

void TTreeModelFrm::installHandlers()
{
    DataSetEvents &e = master().events();
    e.afterInsert = [this](ClientDataSet &d) { dsAfterInsert(d); };
    // The key before the edit, which refuseReferencedKeyChange and afterPost compare against or
    // restore.
    e.beforeEdit = [this](ClientDataSet &d) {
        m_rememberedKey
                = QString::fromStdString(d.fieldByName(KeyFieldName().toStdString()).asString());
    };
    // dsBeforePost runs first; when it aborts, the tree's BeforePostNode is never called.
    e.beforePost = [this](ClientDataSet &d) {
        dsBeforePost(d);
        stDBTree1->BeforePostNode();
    };
    e.afterPost = [this](ClientDataSet &d) { afterPost(d); };
}

// Esc and the Return action both pass through acReturnExecute.
void TTreeModelFrm::reject()
{
    runGuarded([this] { acReturnExecute(); });
}

void TTreeModelFrm::closeEvent(QCloseEvent *event)
{
    // The title bar leaves as 返回 does: the window may stay open to keep an edit.
    if (!m_leaving) {
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

void TTreeModelFrm::acReturnExecute()
{
    const ClientDataSet *ds = dsMast->dataSet();
    // Asks only when an edit or unapplied changes are pending; No keeps the window, and Yes leaves
    // only if the save succeeds.
    if (ds && ds->isOpen() && (ds->editing() || ds->changeCount() > 0)) {
        if (ShowMessageBox("确定要退出吗?", "退出", MessageIcon::Question, MessageButtons::YesNo,
                           MessageAnswer::No)
            != MessageAnswer::Yes)
            return;
        if (!acSaveExecute())
            return;
    }
    leave();
}

// Sets m_leaving first so the close then passes closeEvent; the dataset is closed and detached
// before the dialog goes.
void TTreeModelFrm::leave()
{
    m_leaving = true;
    if (ClientDataSet *ds = dsMast->dataSet())
        ds->close();
    dsMast->setDataSet(nullptr);
    QDialog::reject();
}

// Rows --------------------------------------------------------------------------------------

void TTreeModelFrm::acModifyExecute()
{
    RzPageTree->setCurrentWidget(TabSheetZL);
}

// Allows inserting, as mayDelete allows deleting.
bool TTreeModelFrm::mayInsert()
{
    return true;
}

void TTreeModelFrm::acInsertExecute()
{
    if (!mayInsert())
        return;
    RzPageTree->setCurrentWidget(TabSheetZL);
    // Appending runs the afterInsert handler, which fills the new row's defaults and key.
    master().append();
    updateActions();
}

void TTreeModelFrm::dsAfterInsert(ClientDataSet &ds)
{
    // ZT, when the table has it, starts false; the new row hangs under the selected node, and an
    // empty node key stores a null ParentCode.
    if (Field *zt = ds.findField("ZT"))
        zt->setValue(Value(false));
    QTreeWidgetItem *selected = stDBTree1->currentItem();
    const QString parentKey = stDBTree1->NodeKey(selected);
    Field &parentCode = ds.fieldByName("ParentCode");
    parentKey.isEmpty() ? parentCode.setValue(Value())
                        : parentCode.setAsString(parentKey.toStdString());
    if (Field *parentName = ds.findField("ParentName"))
        parentName->setAsString(selected ? selected->text(0).toStdString() : std::string());
    // A new row has no earlier key to restore.
    m_rememberedKey.clear();
    const std::string key = KeyFieldName().toStdString();
    const std::string table = TableName.toStdString();
    // Next key as the largest plus one: a largest key of 7 gives 8, an empty table gives 1;
    // DatabaseKind 1 uses the isnull(x,0) form, other kinds the iif form.
    const std::string query
            = NetCardInfo().DatabaseKind == 1
                      ? "select isnull(max(" + key + "),0) +1 from " + table
                      : "select iif(isnull(max(" + key + ")), 1, max(" + key + ")+1) from " + table;
    LookupInto(query, ds, key, false);
}

void TTreeModelFrm::dsBeforePost(ClientDataSet &) {}

// Stops at the first field whose text is empty: it shows a message with the field's display label,
// focuses its bound control and aborts, so the post in progress ends.
void TTreeModelFrm::requireFields(const QStringList &fieldNames)
{
    for (const QString &name : fieldNames) {
        const Field &field = master().fieldByName(name.toStdString());
        if (!field.asString().empty())
            continue;
        ShowMessageBox(
                QString("字段 [%1] 不能为空！").arg(QString::fromStdString(field.displayLabel())),
                NetCardInfo().AppTitle, MessageIcon::Warning);
        if (QWidget *control = controlOf(name); control && !control->hasFocus())
            control->setFocus();
        Abort();
    }
}

// The first child that is a DbControl bound to dsMast with this field name, in any letter case;
// null when there is none.
QWidget *TTreeModelFrm::controlOf(const QString &fieldName) const
{
    for (QWidget *w : findChildren<QWidget *>()) {
        const auto *control = dynamic_cast<const DbControl *>(w);
        if (control && control->dataSource() == dsMast
            && control->dataField().compare(fieldName, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

void TTreeModelFrm::refuseReferencedKeyChange(const QString &referenceKind)
{
    ClientDataSet &ds = master();
    Field &key = ds.fieldByName(KeyFieldName().toStdString());
    const QString oldKey = m_rememberedKey;
    // Checks only an edited row with a remembered key that now differs.
    if (ds.state() != DataSetState::Edit || oldKey.isEmpty()
        || QString::fromStdString(key.asString()) == oldKey)
        return;
    // Children and other tables name rows by this key: a changed key would orphan them.
    const bool hasChildren = QueryHasRow("select " + KeyFieldName().toStdString() + " from "
                                         + TableName.toStdString()
                                         + " where ParentCode = " + keyLiteral(key, oldKey));
    if (hasChildren)
        ShowMessageBox("存在子节点，不能修改代码！", NetCardInfo().AppTitle, MessageIcon::Warning);
    // A reference found by IsReferenced refuses the change too, but without a message here.
    if (hasChildren
        || (!referenceKind.isEmpty()
            && IsReferenced(referenceKind.toStdString(), oldKey.toStdString()))) {
        key.setAsString(oldKey.toStdString());
        if (QWidget *edit = keyEdit())
            edit->setFocus();
        Abort();
    }
}

void TTreeModelFrm::afterPost(ClientDataSet &ds)
{
    // A positive applyUpdates result is taken as refused: the row goes back into edit state, and a
    // changed row gets its earlier key back.
    if (ds.changeCount() > 0 && ds.applyUpdates(-1) > 0) {
        // The refused row stays with the user, its key as it was before the change.
        const bool inserted = ds.updateStatus() == UpdateStatus::Inserted;
        ds.edit();
        if (!inserted && !m_rememberedKey.isEmpty())
            ds.fieldByName(KeyFieldName().toStdString()).setAsString(m_rememberedKey.toStdString());
        if (QWidget *edit = keyEdit(); edit && edit->isEnabled() && edit->isVisible())
            edit->setFocus();
        return;
    }
    // On success the tree takes the posted row and reselects its node.
    stDBTree1->AfterPostNode();
    selectQuietly(stDBTree1->CurrentNode());
}

bool TTreeModelFrm::acSaveExecute()
{
    ClientDataSet &ds = master();
    if (ds.editing()) {
        // An Abort from the post handlers makes this false, and the row stays in edit state.
        if (!CatchSilentAbort([&] { ds.post(); }))
            return false;
        // A refused apply put the row back into edit state.
        if (ds.editing())
            return false;
    }
    bool saved = true;
    // A refused apply drops all unapplied changes.
    if (ds.changeCount() > 0 && ds.applyUpdates(-1) > 0) {
        ds.cancelUpdates();
        saved = false;
    }
    updateActions();
    return saved;
}

// Discards the edit in progress and every unapplied change.
void TTreeModelFrm::asCancelDSExecute()
{
    ClientDataSet &ds = master();
    ds.cancel();
    ds.cancelUpdates();
    updateActions();
}

bool TTreeModelFrm::mayDelete()
{
    return true;
}

void TTreeModelFrm::acDeleteExecute()
{
    if (!mayDelete())
        return;
    QTreeWidgetItem *selected = stDBTree1->currentItem();
    // Only a node without children can be deleted, and only after the user confirms.
    if (!selected)
        return;
    if (selected->childCount() > 0) {
        ShowMessageBox("存在子节点，不能删除！", "删除出错", MessageIcon::Error);
        return;
    }
    ClientDataSet &ds = master();
    if (ds.isEmpty())
        return;
    if (ShowMessageBox("确定要删除吗?", "资料删除", MessageIcon::Question, MessageButtons::YesNo,
                       MessageAnswer::No)
        != MessageAnswer::Yes)
        return;
    // The tree is told before the row goes, and the key is kept as it was before the delete.
    stDBTree1->BeforeDeleteNode();
    m_rememberedKey
            = QString::fromStdString(ds.fieldByName(KeyFieldName().toStdString()).asString());
    ds.deleteRecord();
    // A refused apply brings the row back, and the tree is then not told of the delete.
    if (ds.changeCount() > 0 && ds.applyUpdates(-1) > 0)
        ds.cancelUpdates(); // the row comes back
    else
        stDBTree1->AfterDeleteNode();
    // Saves anything else pending and refreshes the actions; the tree then follows the row now
    // current.
    acSaveExecute();
    followCurrentRow();
}

// Tools --------------------------------------------------------------------------------------

void TTreeModelFrm::acSearchExecute()
{
    // The returned value is kept and passed into the next search.
    m_lastSearch = TfrmFindPublic::Find(*DBGrid1, master(), m_lastSearch);
}

void TTreeModelFrm::acAllExecute()
{
    // The result is ignored; the conditions are keyed by this window's object name and the
    // dataset's name.
    TKingFilterDialog::Execute(*this, *DBGrid1);
}

void TTreeModelFrm::acPrintExecute()
{
    TGridPrinter::Run(*DBGrid1, windowTitle(), this);
}

void TTreeModelFrm::acExcelExecute()
{
    // Exports only while the button is enabled, which is never during an edit.
    if (btnExcel->isEnabled())
        TGridExport::Run(*DBGrid1, windowTitle(), this, TGridExport::ListTexts());
}

void TTreeModelFrm::acPriorExecute()
{
    // Moving is refused during an edit so the edited row is not left behind.
    if (!editing())
        master().prior();
}

void TTreeModelFrm::acNextExecute()
{
    if (!editing())
        master().next();
}

// Tree and states ----------------------------------------------------------------------------

void TTreeModelFrm::LocateTreeRecord()
{
    stDBTree1->GotoNode(stDBTree1->currentItem());
}

void TTreeModelFrm::treeSelectionChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // m_selecting marks a selection made by selectQuietly, so it is not sent back to the dataset;
    // with no dataset, after leave, nothing happens.
    if (m_selecting || !dsMast->dataSet())
        return;
    if (editing()) {
        // During an edit the previous node is selected again and the dataset stays where it is.
        selectQuietly(previous);
        ShowMessageBox("数据处于编辑状态，不能移动节点！", NetCardInfo().AppTitle,
                       MessageIcon::Warning);
        return;
    }
    // The root node stands for no row, so selecting it does not move the dataset.
    if (current && current != stDBTree1->RootNode())
        LocateTreeRecord();
}

void TTreeModelFrm::followCurrentRow()
{
    if (!editing())
        selectQuietly(stDBTree1->CurrentNode());
    updateActions();
}

void TTreeModelFrm::selectQuietly(QTreeWidgetItem *node)
{
    // Nothing happens for a null node or the node already current.
    if (!node || node == stDBTree1->currentItem())
        return;
    // The old flag is put back afterwards, so nested calls keep the outer value.
    const bool was = std::exchange(m_selecting, true);
    stDBTree1->setCurrentItem(node);
    m_selecting = was;
}

void TTreeModelFrm::updateActions()
{
    const ClientDataSet *ds = dsMast->dataSet();
    const bool open = ds && ds->isOpen();
    const bool edit = open && ds->editing();
    acSave->setEnabled(edit);
    asCancelDS->setEnabled(edit);
    // Browse-only actions are off while a row is being edited.
    for (QAction *browseOnly : {acInsert, acDelete, acPrint, acModify, acSearch, acAll})
        browseOnly->setEnabled(!edit);
    btnExcel->setEnabled(!edit);
    pmnExcel->setEnabled(!edit);
    // Moving on while a row is being edited would leave the edit behind unsaved.
    acPrior->setEnabled(open && !edit && !ds->bof());
    acNext->setEnabled(open && !edit && !ds->eof());
}

} // namespace ko::client
