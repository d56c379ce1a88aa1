/*
 * Builds a list window around a data-bound grid, with a gradient title panel, a toolbar of
 * actions, a hidden left panel and a status tab bar. At the first show it takes the dataset of the
 * grid's data source, saves that dataset's handlers, installs its own new-record and scroll
 * handlers plus a data-change connection, opens the data and sets which actions are enabled.
 * Closing hands the saved handlers back and closes the dataset. Adding and modifying show
 * EditForm, a TfrmComEdit that is used once and then freed. Actions and grid signals are connected
 * through guarded, and descendants override the empty hooks.
 */
#include "client/forms/TfrmComJbzl.h"

#include "client/data/AllOrNothingApply.h"
#include "client/data/ClientDataSet.h"
#include "client/data/DataSetEventsStore.h"
#include "client/data/DisplayFormat.h"
#include "client/data/ScopedValue.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/DbGridFooter.h"
#include "client/dbwidgets/GridRoutines.h"
#include "client/export/GridExport.h"
#include "client/forms/FindPublic.h"
#include "client/forms/ListRowsScript.h"
#include "client/forms/TKingFilterDialog.h"
#include "client/forms/TfrmComEdit.h"
#include "client/print/GridPrinter.h"
#include "client/session/Global.h"
#include "client/widgets/MainGeometry.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ko::client {

namespace {

// Shown both when a base-data or choice list opens without TableName and when export to SQL text
// is asked for without one.
const char NoTableName[] = "没有指定数据表的名称,数据不能导出为文本文件！";

/// A Delphi colour number ($00BBGGRR) as a QColor.
QColor delphiColor(unsigned value)
{
    // The low byte is red, the next byte green and the third blue; the top byte is dropped. For
    // example 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// A null sum shows as 0. A field without a display format gets up to 15 significant digits, so
// 1234.5 stays "1234.5"; otherwise the field's own format is applied.
QString formatSum(const Field &field, const Value &sum)
{
    const double value = sum.isNull() ? 0.0 : sum.toDouble();
    const std::string &format = field.displayFormat();
    if (format.empty())
        return QString::number(value, 'g', 15);
    return QString::fromStdString(DisplayFormat::formatFloat(format, value));
}

} // namespace

// The actions are built before the controls because buildToolBar and the popup menu in
// buildControls take their buttons, texts and shortcuts from them.
TfrmComJbzl::TfrmComJbzl(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmComJbzl");
    setWindowTitle("登记表");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(DesignWidth, DesignHeight);
    buildActions();
    buildControls();
}

TfrmComJbzl::~TfrmComJbzl()
{
    // A window freed without closing still gives the dataset its handlers back.
    if (m_handlersInstalled && ListDataSet)
        restoreHandlers();
    // EditForm is still owned here only when no add or modify took it, because LoadEditForm clears
    // the pointer once it takes the form.
    delete EditForm;
}

// With the window shortcut context, the shortcut works wherever focus is inside this window. Data
// 0 is the tag that enabledByTag reads, and any other value keeps the action disabled. `run` is
// called on this window through a guarded lambda.
QAction *TfrmComJbzl::makeAction(const char *name, const QString &text, const QString &buttonText,
                                 const QKeySequence &shortcut, bool visible,
                                 void (TfrmComJbzl::*run)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setIconText(buttonText);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setVisible(visible);
    action->setData(0);
    addAction(action);
    connect(action, &QAction::triggered, this, guarded([this, run] { (this->*run)(); }));
    return action;
}

void TfrmComJbzl::buildActions()
{
    aModify = makeAction("aModify", "打开(&M)", "打开", QKeySequence(Qt::Key_Return), true,
                         &TfrmComJbzl::aModifyExecute);
    // This replaces the single shortcut given to makeAction, so the keypad Enter key opens the
    // record as Return does.
    aModify->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aNew = makeAction("aNew", "增加(&A)", "增加", QKeySequence(Qt::Key_Insert), true,
                      &TfrmComJbzl::aNewExecute);
    aDel = makeAction("aDel", "删除(&D)", "删除", QKeySequence(Qt::CTRL | Qt::Key_Delete), false,
                      &TfrmComJbzl::aDelExecute);
    aSearch = makeAction("aSearch", "查找", "查找", QKeySequence(Qt::Key_F3), true,
                         &TfrmComJbzl::aSearchExecute);
    // F3 and Ctrl+F both search; Ctrl+F from the grid is also caught by FormKeyDown.
    aSearch->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)});
    aAll = makeAction("aAll", "过滤", "过滤", QKeySequence(Qt::CTRL | Qt::Key_A), true,
                      &TfrmComJbzl::aAllExecute);
    aPrint = makeAction("aPrint", "打印(&P)", "打印", QKeySequence(Qt::CTRL | Qt::Key_P), true,
                        &TfrmComJbzl::aPrintExecute);
    aPreview = makeAction("aPreview", "预览", "预览", {}, false, &TfrmComJbzl::aPreviewExecute);
    aTotal = makeAction("aTotal", "统计(&T)", "统计", QKeySequence(Qt::Key_F6), false,
                        &TfrmComJbzl::aTotalExecute);
    aRefresh = makeAction("aRefresh", "刷新(&R)", "刷新", QKeySequence(Qt::Key_F5), false,
                          &TfrmComJbzl::aRefreshExecute);
    aExit = makeAction("aExit", "返回", "退出", QKeySequence(Qt::Key_Escape), true,
                       &TfrmComJbzl::aExitExecute);
}

// The toolbar makes a QToolButton for each action added to it, and the cast relies on that. The
// button gets the given object name and a 35×35 minimum.
QToolButton *TfrmComJbzl::buttonFor(QAction *action, const char *name)
{
    ToolBar1->addAction(action);
    auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(action));
    button->setObjectName(name);
    button->setMinimumSize(35, 35);
    return button;
}

void TfrmComJbzl::buildToolBar()
{
    ToolBar1 = new QToolBar(ControlBar1);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setMovable(false);
    btnModify = buttonFor(aModify, "btnModify");
    btnNew = buttonFor(aNew, "btnNew");
    btnDel = buttonFor(aDel, "btnDel");
    ToolBar1->addSeparator();
    btnSearch = buttonFor(aSearch, "btnSearch");
    btnAll = buttonFor(aAll, "btnAll");
    btnPrint = buttonFor(aPrint, "btnPrint");
    btnTotal = buttonFor(aTotal, "btnTotal");
    ToolBar1->addSeparator();

    // Excel export is always offered. The SQL-text entry stays hidden until FormShow reveals it
    // for base-data and choice lists.
    PopOut = new QMenu(this);
    PopOut->setObjectName("PopOut");
    pmnExcel = PopOut->addAction("导出为Excel");
    pmnExcel->setObjectName("pmnExcel");
    connect(pmnExcel, &QAction::triggered, this, guarded(this, &TfrmComJbzl::pmnExcelClick));
    pmnText = PopOut->addAction("导出为SQL文本");
    pmnText->setObjectName("pmnText");
    pmnText->setVisible(false);
    connect(pmnText, &QAction::triggered, this, guarded(this, &TfrmComJbzl::pmnTextClick));
    btnExcel = new QToolButton(ToolBar1);
    btnExcel->setObjectName("btnExcel");
    btnExcel->setText("导出");
    btnExcel->setMenu(PopOut);
    btnExcel->setPopupMode(QToolButton::InstantPopup);
    btnExcel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnExcel->setMinimumSize(35, 35);
    ToolBar1->addWidget(btnExcel);
    ToolBar1->addSeparator();

    // The select button is added to the toolbar and then hidden until a descendant shows its
    // action. It closes the window with accept, so the opener can tell a choice from a plain exit.
    auto *selectExit = new QAction("选中", this);
    selectExit->setObjectName("aSelectExit");
    connect(selectExit, &QAction::triggered, this, guarded(this, &TfrmComJbzl::btnSelectExitClick));
    btnSelectExit = buttonFor(selectExit, "btnSelectExit");
    selectExit->setVisible(false);
    btnExit = buttonFor(aExit, "btnExit");
}

void TfrmComJbzl::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(44);
    Panel1->setAutoFillBackground(true);
    QPalette headPalette = Panel1->palette();
    // Object mode spans the gradient from 0 to 1 across the panel's own width at any size, dark
    // blue on the left to pale blue on the right.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor(0x3a, 0x6e, 0xa5));
    gradient.setColorAt(1, QColor(0xd8, 0xe6, 0xf3));
    headPalette.setBrush(QPalette::Window, gradient);
    Panel1->setPalette(headPalette);
    auto *headLayout = new QHBoxLayout(Panel1);
    headLayout->setContentsMargins(12, 4, 12, 4);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->hide(); // the gradient of the panel stands for the stretched picture
    Label1 = new QLabel("登记表", Panel1);
    Label1->setObjectName("Label1");
    QFont titleFont = Label1->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    QPalette titlePalette = Label1->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(titlePalette);
    headLayout->addWidget(Label1);
    headLayout->addStretch();
    layout->addWidget(Panel1);

    ControlBar1 = new QFrame(this);
    ControlBar1->setObjectName("ControlBar1");
    ControlBar1->setFrameShape(QFrame::StyledPanel);
    auto *barLayout = new QHBoxLayout(ControlBar1);
    barLayout->setContentsMargins(2, 1, 2, 1);
    buildToolBar();
    barLayout->addWidget(ToolBar1);
    layout->addWidget(ControlBar1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    PanelLeft = new QFrame(this);
    PanelLeft->setObjectName("PanelLeft");
    PanelLeft->setFrameShape(QFrame::StyledPanel);
    // The panel is hidden here, and FormCreate shows it only for titles that contain 员工 or 人事. The
    // stretch after the head label keeps it at the top of the panel.
    PanelLeft->setFixedWidth(185);
    TreeSlot = new QVBoxLayout(PanelLeft);
    TreeSlot->setContentsMargins(0, 0, 0, 0);
    TreeSlot->setSpacing(0);
    PanelControlHead = new QLabel("  所有部门", PanelLeft);
    PanelControlHead->setObjectName("PanelControlHead");
    PanelControlHead->setFrameShape(QFrame::Panel);
    PanelControlHead->setFrameShadow(QFrame::Raised);
    PanelControlHead->setMinimumHeight(24);
    TreeSlot->addWidget(PanelControlHead);
    TreeSlot->addStretch();
    PanelLeft->hide();
    body->addWidget(PanelLeft);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setFooterVisible(false);
    // The footer gets its colour now but stays hidden until FormCreate finds columns to sum.
    DBGrid1->footer()->setColor(delphiColor(FooterColor));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets FormKeyDown see the grid's key presses before the grid handles them.
    DBGrid1->installEventFilter(this);
    body->addWidget(DBGrid1, 1);
    layout->addLayout(body, 1);

    TabStatus = new QTabBar(this);
    TabStatus->setObjectName("TabStatus");
    TabStatus->setShape(QTabBar::RoundedSouth);
    TabStatus->addTab("全部");
    TabStatus->addTab("草稿");
    TabStatus->addTab("审核");
    connect(TabStatus, &QTabBar::currentChanged, this,
            guarded(this, &TfrmComJbzl::TabStatusChange));
    layout->addWidget(TabStatus);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Each popup entry is a separate QAction that copies its action's text and shortcut, so the
    // shortcut is shown in the menu.
    const auto bind = [this](const char *name, QAction *action) {
        auto *entry = PopupMenu1->addAction(action->text());
        entry->setObjectName(name);
        entry->setShortcut(action->shortcut());
        entry->setShortcutVisibleInContextMenu(true);
        // Follows its action: enabled and shown as the action is, and runs it.
        const auto sync = [entry, action] {
            entry->setEnabled(action->isEnabled());
            entry->setVisible(action->isVisible());
        };
        sync();
        connect(action, &QAction::changed, entry, sync);
        // Triggering the entry triggers the action, so the menu and the toolbar run the same code.
        connect(entry, &QAction::triggered, action, &QAction::trigger);
        return entry;
    };
    pmnNew = bind("pmnNew", aNew);
    pmnModify = bind("pmnModify", aModify);
    pmnDel = bind("pmnDel", aDel);
    pmnTotal = bind("pmnTotal", aTotal);
    pmnRefresh = bind("pmnRefresh", aRefresh);
    pmnSearch = bind("pmnSearch", aSearch);
    pmnAll = bind("pmnAll", aAll);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(DBGrid1, &DbGrid::titleClicked, this,
            guarded([this](DbGridColumn *column) { DBGrid1TitleClick(column->index()); }));
    connect(DBGrid1, &DbGrid::recordDoubleClicked, this,
            guarded(this, &TfrmComJbzl::DBGrid1DblClick));
}

// Life cycle ----------------------------------------------------------------------------------

void TfrmComJbzl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown makes FormCreate and FormShow run only at the first show; later shows after a hide
    // only call the base handler.
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] {
        if (!m_created) {
            m_created = true;
            FormCreate();
        }
        FormShow();
    });
}

void TfrmComJbzl::FormCreate()
{
    // The design's columns exist by now (a descendant adds them when it is built), so the
    // footer sums are set up at the first show.
    DBGrid1->setFooterVisible(false);
    // Footer sums are set only when the title lacks 资料. Each column whose field name contains
    // upper-case "JE" is summed. For example, with columns BH, JE and ZJE, JE and ZJE get sums,
    // and BH in column 0 gets the text 合计 when it has no footer of its own.
    const bool baseData = windowTitle().contains("资料");
    bool sums = false;
    for (DbGridColumn *c : DBGrid1->columns()) {
        if (!baseData && c->fieldName().contains("JE", Qt::CaseSensitive)) {
            c->setFooterSum();
            sums = true;
        }
    }
    if (sums) {
        if (DbGridColumn *first = DBGrid1->column(0);
            first && first->footer() == DbGridColumn::Footer::None)
            first->setFooterText("合计");
        DBGrid1->setFooterVisible(true);
    }
    const QString caption = windowTitle();
    // The left panel appears only for staff and personnel lists, judged by the title.
    PanelLeft->setVisible(caption.contains("员工") || caption.contains("人事"));
}

void TfrmComJbzl::placeFromMainWindow()
{
    const TMainGeometry &g = MainGeometry();
    // A zero or negative client size means no main window was measured.
    if (g.ClientHeight <= 0 || g.ClientWidth <= 0)
        return; // no main window recorded: the design size stands
    // The list takes the width and height recorded for lists and sits at the list's left edge,
    // below the border height.
    resize(g.ListWidth, g.ListHeight);
    move(g.ListLeft, g.BorderHeight);
}

void TfrmComJbzl::FormShow()
{
    WaitCursor busy;
    placeFromMainWindow();
    const QString caption = windowTitle();
    // Base-data and choice lists lose the status tabs and the title panel, gain SQL export and
    // delete, and the modify button reads 编辑.
    if (caption.contains("资料") || caption.contains("选择")) {
        TabStatus->hide();
        Panel1->hide();
        if (TableName.isEmpty())
            ShowMessageBox(NoTableName, "提示", MessageIcon::Information);
        pmnText->setVisible(true);
        aDel->setVisible(true);
        aModify->setIconText("编辑");
    }
    SetTreeParam();
    Label1->setText(caption);
    m_source = DBGrid1->dataSource();
    ListDataSet = m_source ? m_source->dataSet() : nullptr;
    // Without a dataset no handlers are installed, so FormClose has nothing to restore; the
    // buttons are still set, with modify and delete disabled because there are no rows.
    if (!ListDataSet) {
        ShowMessageBox("没有设置数据集！", "提示", MessageIcon::Error);
        SetButton();
        return;
    }
    installHandlers();
    // SqlText replaces the dataset's command before the open below.
    if (!SqlText.isEmpty())
        ListDataSet->setCommandText(SqlText.toStdString());
    // The single-table list opens its data itself unless it was given a query.
    if (!SqlText.isEmpty() || objectName() != "Rs_SingleFrm")
        OpenDataSet();
    else
        SetButton();
    // The hint replaces the window title only after Label1 took the caption, so the head label
    // keeps the first title.
    if (const QString hint = FormHint(this); !hint.isEmpty())
        setWindowTitle(hint);
}

void TfrmComJbzl::installHandlers()
{
    ClientDataSet &ds = *ListDataSet;
    // The dataset's own handlers are saved before they are replaced, so restoreHandlers can put
    // back exactly what it had.
    m_savedEvents = SaveDataSetEvents(ds);
    m_handlersInstalled = true;
    // The handlers hold a QPointer, so a dataset that fires after this window is freed calls
    // nothing.
    QPointer<TfrmComJbzl> self(this);
    ds.events().onNewRecord = [self](ClientDataSet &d) {
        if (self)
            self->dsOnNewRecord(d);
    };
    ds.events().afterScroll = [self](ClientDataSet &d) {
        if (self)
            self->dsAfterScroll(d);
    };
    // The connection is kept so that restoreHandlers breaks only this one.
    m_dataChange = connect(m_source, &DataSource::dataChange, this,
                           guarded([this](Field *field) { sDataChange(field); }));
}

void TfrmComJbzl::restoreHandlers()
{
    RestoreDataSetEvents(*ListDataSet, m_savedEvents);
    m_handlersInstalled = false;
    disconnect(m_dataChange);
}

void TfrmComJbzl::done(int result)
{
    // m_closed makes FormClose run once, even when done is called again, and always before the
    // dialog ends.
    if (!m_closed) {
        m_closed = true;
        runGuarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

void TfrmComJbzl::FormClose()
{
    // Nothing to do when FormShow found no dataset or the window closed before.
    if (!ListDataSet)
        return;
    if (m_handlersInstalled)
        restoreHandlers();
    ListDataSet->close();
    // Clearing the pointer keeps the destructor from restoring the handlers a second time.
    ListDataSet = nullptr;
}

// Hooks left to descendants -------------------------------------------------------------------

void TfrmComJbzl::SetTreeParam() {}
void TfrmComJbzl::dsOnNewRecord(ClientDataSet &) {}
void TfrmComJbzl::dsAfterScroll(ClientDataSet &) {}
void TfrmComJbzl::sDataChange(Field *) {}
void TfrmComJbzl::GetSearchModalValue() {}
void TfrmComJbzl::TreeClick(bool) {}
void TfrmComJbzl::aAllExecute()
{
    // Opens the filter dialog over the grid.
    TKingFilterDialog::Execute(*this, *DBGrid1);
}

void TfrmComJbzl::FormActivate() {}
void TfrmComJbzl::aSetColumnExecute() {}
void TfrmComJbzl::aSetSortExecute() {}
void TfrmComJbzl::aPrinterSetupExecute() {}

void TfrmComJbzl::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // FormActivate runs every time the window becomes the active one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        runGuarded([this] { FormActivate(); });
}

void TfrmComJbzl::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    runGuarded([this] { FormResize(); });
}

void TfrmComJbzl::FormResize()
{
    // The toolbar follows the bar's contents width less 4 pixels.
    ToolBar1->setFixedWidth(ControlBar1->contentsRect().width() - 4);
}

// Buttons and data ----------------------------------------------------------------------------

bool TfrmComJbzl::enabledByTag(const QAction *action) const
{
    // Tag 0 allows the action; any other value keeps it disabled whatever the data holds.
    return action->data().toInt() == 0;
}

bool TfrmComJbzl::hasRows() const
{
    return ListDataSet && ListDataSet->isOpen() && !ListDataSet->isEmpty();
}

void TfrmComJbzl::SetButton()
{
    aPrint->setEnabled(enabledByTag(aPrint));
    aPreview->setEnabled(aPrint->isEnabled());
    aNew->setEnabled(enabledByTag(aNew));
    // Modify and delete also need an open dataset with at least one row. Search, filter, refresh
    // and exit are not touched here.
    aModify->setEnabled(enabledByTag(aModify) && hasRows());
    aDel->setEnabled(enabledByTag(aDel) && hasRows());
    aTotal->setEnabled(enabledByTag(aTotal));
}

void TfrmComJbzl::OpenDataSet()
{
    if (!ListDataSet)
        return;
    WaitCursor busy;
    // Closing before opening makes the dataset run its command again, even when it was already
    // open.
    ListDataSet->close();
    ListDataSet->open();
    SetButton();
}

void TfrmComJbzl::SetBillType(const QString &value)
{
    BillType = value;
    // The head label is set again from the window title before the data is reopened.
    Label1->setText(windowTitle());
    OpenDataSet();
}

void TfrmComJbzl::LoadEditForm(const QString &mode)
{
    if (!EditForm)
        return;
    // Freed even when the edit window fails, so that the next add starts afresh.
    std::unique_ptr<TfrmComEdit> form(EditForm);
    // The pointer is cleared before the window is shown, so a later add or modify does nothing
    // until a new EditForm is assigned.
    EditForm = nullptr;
    form->EditMode = mode;
    // The answer of ShowEdit is not used; the buttons are set again afterwards because the rows
    // may have changed.
    form->ShowEdit(mode);
    form.reset();
    SetButton();
}

void TfrmComJbzl::aNewExecute()
{
    // No window sets the hint, so new rows go in at the current position.
    LoadEditForm(aNew->toolTip() == "A" ? "A" : "I");
}

void TfrmComJbzl::aModifyExecute()
{
    // The check is needed because the action can also be run directly, not only through its own
    // trigger.
    if (aModify->isEnabled())
        LoadEditForm("M");
}

void TfrmComJbzl::DBGrid1DblClick()
{
    // A double-click opens the row only when the modify action is both enabled and shown.
    if (aModify->isEnabled() && aModify->isVisible())
        aModifyExecute();
}

void TfrmComJbzl::aDelExecute()
{
    if (!hasRows()) {
        ShowMessageBox("请选择网格内一条记录！", "资料删除", MessageIcon::Error);
        return;
    }
    // No is the default answer, so pressing Enter at the question keeps the row.
    if (ShowMessageBox("确定要删除此项资料吗?", "资料删除", MessageIcon::Question,
                       MessageButtons::YesNo, MessageAnswer::No)
        != MessageAnswer::Yes)
        return;
    ClientDataSet &ds = *ListDataSet;
    ds.deleteRecord();
    // A refused delete is undone at once: the row comes back and no pending delete is left
    // for the next save of this dataset to send unasked.
    std::optional<std::string> refusal;
    try {
        refusal = applyAllOrNothing(ds);
    } catch (...) {
        // The buttons are set again even when applying throws, and the exception then goes on to
        // the caller.
        SetButton();
        throw;
    }
    SetButton();
    // The refusal text is the server's reason and is added to the message.
    if (refusal)
        ShowMessageBox("该资料不能删除：" + QString::fromStdString(*refusal), "资料删除失败",
                       MessageIcon::Error);
}

QString TfrmComJbzl::TotalsText()
{
    // TotalFields is made to end with ';', and an empty value becomes ";", meaning every column
    // that qualifies. For example "je;sl" becomes "JE;SL;" and names the fields JE and SL.
    if (!TotalFields.isEmpty() && !TotalFields.endsWith(';'))
        TotalFields += ';';
    if (TotalFields.isEmpty())
        TotalFields = ";";
    if (!ListDataSet || !ListDataSet->isOpen())
        return "总记录数 : 0";
    ClientDataSet &ds = *ListDataSet;
    WaitCursor busy;
    // Every row counts; the current row stays where it is.
    ds.fetchAll();
    QString text = "总记录数 : " + QString::number(ds.recordCount());
    const QString wanted = TotalFields.toUpper();
    const QStringList names = wanted.split(';', Qt::SkipEmptyParts);
    std::vector<std::pair<QString, const Field *>> summed; // title and field
    for (DbGridColumn *c : DBGrid1->visibleColumns()) {
        const Field *field = c->field();
        // Columns without a field, with a calculated or non-numeric field, or with no width on
        // screen are never summed.
        if (!field || field->isCalculated() || !field->isNumeric() || DBGrid1->shownWidth(*c) <= 0)
            continue;
        if (wanted == "EMPTY")
            continue;
        const QString name = QString::fromStdString(field->fieldName()).toUpper();
        if (wanted != ";" && !names.contains(name))
            continue;
        summed.emplace_back(c->title(), field);
    }
    std::vector<std::string> fieldNames;
    for (const auto &s : summed)
        fieldNames.push_back(s.second->fieldName());
    // One pass over the rows for every column summed.
    const std::vector<Value> sums = ds.sums(fieldNames);
    for (std::size_t i = 0; i < summed.size(); ++i)
        text += "\r\n\r\n" + summed[i].first + " : " + formatSum(*summed[i].second, sums[i]);
    return text;
}

void TfrmComJbzl::aTotalExecute()
{
    const QString text = TotalsText();
    ShowMessageBox(text, "资料统计", MessageIcon::None, MessageButtons::Ok);
}

void TfrmComJbzl::aRefreshExecute()
{
    if (!ListDataSet)
        return;
    WaitCursor busy;
    ListDataSet->refresh();
    SetButton();
}

void TfrmComJbzl::aSearchExecute()
{
    if (!ListDataSet || !ListDataSet->isOpen())
        return;
    // The find dialog starts with empty text and 0.
    TfrmFindPublic::Find(*DBGrid1, *ListDataSet, {QString(), 0});
}

void TfrmComJbzl::aPrintExecute()
{
    TGridPrinter::Run(*DBGrid1, windowTitle(), this);
}

void TfrmComJbzl::aPreviewExecute()
{
    // Preview runs the same printing as aPrintExecute.
    aPrintExecute();
}

void TfrmComJbzl::aExitExecute()
{
    // Closing goes through reject and done, so FormClose runs and the dataset gets its handlers
    // back.
    close();
}

void TfrmComJbzl::btnSelectExitClick()
{
    accept();
}

void TfrmComJbzl::pmnExcelClick()
{
    // Exports the grid as shown, with the window title and the list texts of the export.
    TGridExport::Run(*DBGrid1, windowTitle(), this, TGridExport::ListTexts());
}

void TfrmComJbzl::pmnTextClick()
{
    // The checks run in order: a base-data title, a table name, then at least one row.
    if (!windowTitle().contains("资料")) {
        ShowMessageBox("只有基础资料才能导出为文本文件！", "提示", MessageIcon::Information);
        return;
    }
    if (TableName.isEmpty()) {
        ShowMessageBox(NoTableName, "提示", MessageIcon::Information);
        return;
    }
    if (!hasRows()) {
        ShowMessageBox(TGridExport::ListTexts().noRows, "提示", MessageIcon::Information);
        return;
    }
    QString fileName;
    QString filter;
    if (!TGridExport::AskFileName(this, windowTitle(), {"文本文件(*.txt)"}, fileName, filter))
        return;
    // The script is built from the rows of the list dataset for TableName.
    const std::vector<std::string> lines = ListRowsScript(*ListDataSet, TableName.toStdString());
    // Always appended: the name typed is the name before the text file's extension.
    QSaveFile file(fileName + ".txt");
    // Each line is written followed by CRLF, and writing stops at the first short write. QSaveFile
    // replaces the target only on commit, so a failed write leaves any earlier file as it was.
    bool written = file.open(QIODevice::WriteOnly);
    for (const std::string &line : lines) {
        if (!written)
            break;
        written = file.write(line.data(), qint64(line.size())) == qint64(line.size())
                  && file.write("\r\n", 2) == 2;
    }
    if (!written || !file.commit())
        ShowMessageBox(TGridExport::ListTexts().writeFailed, "提示", MessageIcon::Error);
}

void TfrmComJbzl::TabStatusChange(int index)
{
    // Tab 1 keeps rows whose uFlag differs from AuditNum and tab 2 keeps rows where it is equal;
    // for example, AuditNum 2 gives " and uFlag <>2". Any other tab clears the filter, and every
    // change reopens the data.
    const QString levels = QString::number(Global().SystemFunctionRight().AuditNum);
    if (index == 1)
        StatusFilter = " and uFlag <>" + levels;
    else if (index == 2)
        StatusFilter = " and uFlag=" + levels;
    else
        StatusFilter.clear();
    OpenDataSet();
}

void TfrmComJbzl::DBGrid1TitleClick(int column)
{
    // Each click on a title toggles the sort of that column.
    ToggleGridSort(DBGrid1->column(column));
}

// Keys ----------------------------------------------------------------------------------------

bool TfrmComJbzl::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the grid are offered to FormKeyDown; a key it uses goes no further.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (runGuarded([&] { return FormKeyDown(*key); }, true))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmComJbzl::FormKeyDown(QKeyEvent &event)
{
    // Ctrl+F searches whether or not the grid has focus.
    if (event.key() == Qt::Key_F && event.modifiers() == Qt::ControlModifier) {
        aSearch->trigger();
        return true;
    }
    // The other keys are handled only while the grid has focus and no modifier other than keypad
    // is held.
    if (focusWidget() != DBGrid1 || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QScrollBar *bar = DBGrid1->horizontalScrollBar();
    switch (event.key()) {
    // Left and Right scroll the grid sideways by one step and do not move between cells.
    case Qt::Key_Left:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The grid would take the key for itself before the action's shortcut saw it.
        if (aModify->isEnabled())
            aModify->trigger();
        return true;
    case Qt::Key_Delete:
        // Only where the window offers deleting: a list without the delete button keeps its
        // rows when the key is pressed.
        if (aDel->isVisible() && aDel->isEnabled())
            aDel->trigger();
        return true;
    default:
        return false;
    }
}

} // namespace ko::client
