/*
 * Edits one record of the dataset behind the ID edit's data source, as a fixed-size modal window
 * with a button column on the right. ShowEdit moves the controls to the given source, merges its
 * parameters and runs the modal loop. On the first show FormShow takes the dataset, starts a new
 * record in modes "A" and "I", and swaps in the window's dataset handlers while keeping the old
 * ones, which done and the destructor give back. Saving posts, checks for duplicates and applies
 * to the server, renumbering a new record whose ID was taken meanwhile. An event filter on the
 * dialog and its children turns Enter into Tab, opens drop-downs and moves records with
 * Ctrl+PageUp/PageDown.
 */
#include "client/forms/TfrmComEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/data/DataSetEventsStore.h"
#include "client/data/ScopedValue.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/forms/TProcAllButtonObj.h"
#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/FixedDialog.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SilentAbort.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/WaitCursor.h"
#include "shared/Error.h"
#include "shared/schema/Schema.h"
#include "shared/sql/TextParts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ko::client {

namespace {

/// The base design's own title: no caption a descendant chose.
constexpr const char *PlaceholderCaption = "frmBaseEdit";

/// Renumbering a new record whose ID another client took meanwhile is tried this often before
/// the refusal is shown like any other.
constexpr int MaxRenumbering = 10;

// One row of the button column: the member it fills, its object name and its caption.
struct ButtonDef
{
    // A pointer to member, so the same table both creates the buttons and finds them again in
    // placeButtons.
    QPushButton *TfrmComEdit::*member;
    const char *name;
    const char *text;
};

// The order here is the creation order and the top-to-bottom order of the column.
const ButtonDef buttonDefs[] = {
        {&TfrmComEdit::btnPrior_New, "btnPrior_New", "前一(&B)"},
        {&TfrmComEdit::btnNext_New, "btnNext_New", "后一(&N)"},
        {&TfrmComEdit::btnInsert_New, "btnInsert_New", "新增(&A)"},
        {&TfrmComEdit::btnOk_New, "btnOk_New", "确定(&O)"},
        {&TfrmComEdit::btnCancel_New, "btnCancel_New", "取消(&C)"},
};

/// Whether a required field holds nothing worth the name.
bool isMissing(const Field &field)
{
    // Text counts as missing when null or empty, a number when null or zero (a required amount of
    // 0 is refused like a blank one), and a date only when null.
    const Value v = field.value();
    if (isTextType(field.dataType()))
        return v.isNull() || field.asString().empty();
    if (field.isNumeric())
        return v.isNull() || field.asFloat() == 0;
    if (isDateType(field.dataType()))
        return v.isNull();
    // Every other type, such as a boolean, is never reported missing.
    return false;
}

// Enter in these controls is left to them as a line break.
bool isMultiLine(const QWidget *w)
{
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

} // namespace

TfrmComEdit::TfrmComEdit(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmComEdit");
    setWindowTitle(PlaceholderCaption);
    buildControls();
    makeFixedDialog(*this, TitleButtons::Close);
    // The window keeps the design size of DesignWidth by DesignHeight.
    setClientSize(DesignWidth, DesignHeight);
}

TfrmComEdit::~TfrmComEdit()
{
    // A window freed without being closed still gives the dataset its handlers back.
    if (m_handlersInstalled)
        restoreHandlers();
}

// The client panel takes all spare width (stretch 1); the button column keeps ButtonColumnWidth.
void TfrmComEdit::buildControls()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RzPanelClient = new QFrame(this);
    RzPanelClient->setObjectName("RzPanelClient");
    auto *clientLayout = new QVBoxLayout(RzPanelClient);
    clientLayout->setContentsMargins(4, 4, 2, 4);
    RzPageClient = new QTabWidget(RzPanelClient);
    RzPageClient->setObjectName("RzPageClient");
    clientLayout->addWidget(RzPageClient);
    TabSheet_JBXX = new QWidget;
    TabSheet_JBXX->setObjectName("TabSheet_JBXX");
    RzPageClient->addTab(TabSheet_JBXX, "基本信息");
    RzDBEdit_ID = new DbEdit(TabSheet_JBXX);
    RzDBEdit_ID->setObjectName("RzDBEdit_ID");
    // RzDBEdit_ID is the anchor: its data source is what FormShow edits and what ShowEdit replaces
    // in the other controls.
    RzDBEdit_ID->setGeometry(72, 12, 121, 22);
    layout->addWidget(RzPanelClient, 1);

    RzPanelLeft = new QFrame(this);
    RzPanelLeft->setObjectName("RzPanelLeft");
    RzPanelLeft->setFixedWidth(ButtonColumnWidth);
    layout->addWidget(RzPanelLeft);
    for (const ButtonDef &def : buttonDefs) {
        auto *button = new QPushButton(QString::fromUtf8(def.text), RzPanelLeft);
        button->setObjectName(def.name);
        // Writes through the member pointer, so btnOk_New and the rest are set before the lines
        // below use them.
        this->*def.member = button;
    }
    btnOk_New->setDefault(true);
    // Shown only where a new record can follow the one saved.
    btnInsert_New->setVisible(false);
    // With the insert button hidden, the four others stack without a gap.
    placeButtons();

    connect(btnPrior_New, &QPushButton::clicked, this,
            guarded(this, &TfrmComEdit::btnPrior_NewClick));
    connect(btnNext_New, &QPushButton::clicked, this,
            guarded(this, &TfrmComEdit::btnNext_NewClick));
    connect(btnInsert_New, &QPushButton::clicked, this, guarded([this] { btnInsert_NewClick(); }));
    connect(btnOk_New, &QPushButton::clicked, this, guarded([this] { btnOk_NewClick(); }));
    connect(btnCancel_New, &QPushButton::clicked, this, guarded([this] { btnCancel_NewClick(); }));
}

// EditDataSet stays null until FormShow has run; a call before that throws instead of
// dereferencing null.
ClientDataSet &TfrmComEdit::editDataSet() const
{
    if (!EditDataSet)
        throw Error("The edit window has no dataset to edit");
    return *EditDataSet;
}

void TfrmComEdit::placeButtons()
{
    // Top down without a gap where a button is hidden.
    int top = 28;
    for (const ButtonDef &def : buttonDefs) {
        QPushButton *button = this->*def.member;
        if (!button->isVisibleTo(RzPanelLeft))
            continue;
        // Each visible button sits 32 pixels below the one before: 28, 60, 92 and 124, or on to
        // 156 when the insert button shows.
        button->setGeometry(11, top, 75, 25);
        top += 32;
    }
}

// Both dialects yield max(ID) + 1, or 1 on an empty table; DatabaseKind 1 takes the two-argument
// isnull form, any other kind the iif form.
std::string TfrmComEdit::NextIDQuery(const QString &table)
{
    const std::string name = table.toStdString();
    if (NetCardInfo().DatabaseKind == 1)
        return "select isnull(max(id),0) +1 from " + name;
    return "select iif(isnull(max(ID)), 1, max(ID)+1) from " + name;
}

void TfrmComEdit::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

int TfrmComEdit::ShowEdit(const QString &mode, DataSource *source, const QStringList &params)
{
    EditMode = mode;
    if (source) {
        // Only controls bound to the ID edit's present source move; a control bound to another
        // source keeps it, while the ID edit moves even when it had none.
        DataSource *old = RzDBEdit_ID->dataSource();
        for (QWidget *w : findChildren<QWidget *>()) {
            auto *control = dynamic_cast<DbControl *>(w);
            if (control && (w == RzDBEdit_ID || (old && control->dataSource() == old)))
                control->setDataSource(source);
        }
    }
    for (const QString &param : params) {
        // A value handed over again replaces the one before.
        const QString name = param.left(param.indexOf('=')) + '=';
        ParamList.removeIf(
                [&](const QString &entry) { return entry.startsWith(name, Qt::CaseInsensitive); });
        ParamList << param;
    }
    // 1 when the modal loop ended accepted, 0 otherwise.
    return ExecModalForm(*this) ? 1 : 0;
}

// Takes the first entry whose name matches regardless of case, and everything after the first '=',
// so "A=b=c" gives "b=c"; an absent name and an empty value both give an empty string.
QString TfrmComEdit::ParamValue(const QString &name) const
{
    for (const QString &entry : ParamList) {
        const qsizetype eq = entry.indexOf('=');
        if (eq >= 0 && entry.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return {};
}

// Empty before FormShow, for a blob field, and for any field while no insert or edit has filled
// OldValues.
std::optional<Value> TfrmComEdit::OldValue(const QString &fieldName) const
{
    if (!EditDataSet)
        return std::nullopt;
    const Field &f = EditDataSet->fieldByName(fieldName.toStdString());
    const auto i = std::size_t(f.index());
    return i < OldValues.size() ? OldValues[i] : std::nullopt;
}

// Showing and closing ----------------------------------------------------------------------------

void TfrmComEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent comes again each time the window reappears within one modal run; the dataset is
    // taken only once per run, since done clears m_shown.
    if (m_shown)
        return;
    m_shown = true;
    bool ok = false;
    // ok becomes true only when FormShow returned without throwing.
    runGuarded([&] {
        FormShow();
        ok = true;
    });
    // A window that could not take its dataset has nothing to edit: it goes as soon as its
    // modal loop runs, and takes no input meanwhile.
    if (!ok) {
        RzPanelClient->setEnabled(false);
        RzPanelLeft->setEnabled(false);
        // Deferred so the reject runs inside the modal loop; with no dataset taken, discardChanges
        // returns at once.
        QTimer::singleShot(0, this, [this] { reject(); });
    }
}

void TfrmComEdit::FormShow()
{
    hookCombos();
    watchKeys();
    buttonsLastInTabOrder();
    WaitCursor busy;
    // Read after ShowEdit may have rebound the ID edit.
    m_source = RzDBEdit_ID->dataSource();
    if (!m_source || !m_source->dataSet())
        throw Error("The edit window '" + objectName().toStdString() + "' has no dataset to edit");
    ClientDataSet &ds = *m_source->dataSet();
    if (!ds.isOpen())
        ds.open();
    EditDataSet = &ds;
    // One slot per field, all empty until an insert or edit fills them.
    OldValues.assign(std::size_t(ds.fieldCount()), std::nullopt);
    // "mc;bh" becomes "MC;BH;"; checkRequired skips empty parts, so the trailing ';' costs
    // nothing.
    NotNullFields = NotNullFields.toUpper();
    if (!NotNullFields.isEmpty())
        NotNullFields += ';';

    // "A" appends, "I" inserts, and any other mode edits the current record without starting one.
    const bool adding = EditMode == "A" || EditMode == "I";
    // Kept from the first show, so showing again does not add the mode text twice.
    if (!m_designCaption)
        m_designCaption = windowTitle();
    setWindowTitle(modeCaption(adding ? "基础资料增加" : "基础资料修改"));
    if (adding) {
        btnInsert_New->setVisible(true);
        placeButtons();
        // The record starts before installHandlers, so neither the window's onNewRecord nor its
        // afterInsert sees it; dsOnNewRecord is called by hand below.
        EditMode == "A" ? ds.append() : ds.insert();
    }
    installHandlers();
    // The record above was started before the window's handlers were in place.
    if (adding)
        dsOnNewRecord(ds);
    RzPageClient->setCurrentIndex(0);
}

// FormCaption wins outright; a design title that is empty, the object name or the placeholder
// gives the mode text alone, and any other, say "X", gives "X基础资料修改".
QString TfrmComEdit::modeCaption(const char *suffix) const
{
    if (!FormCaption.isEmpty())
        return FormCaption;
    // m_designCaption is set in FormShow before any call here.
    const QString &design = *m_designCaption;
    const QString text = QString::fromUtf8(suffix);
    if (design.isEmpty() || design == objectName() || design == PlaceholderCaption)
        return text;
    return design + text;
}

void TfrmComEdit::hookCombos()
{
    // Hooked once per window; a window named frmItemEdit keeps its combo boxes unhooked.
    if (m_combosHooked || objectName() == "frmItemEdit")
        return;
    m_combosHooked = true;
    for (DbComboBox *combo : findChildren<DbComboBox *>())
        connect(combo, &DbComboBox::droppingDown, this,
                guarded([this, combo] { comboDroppingDown(*combo); }));
}

void TfrmComEdit::buttonsLastInTabOrder()
{
    // The buttons exist before a descendant's controls: Enter and Tab walk the fields first.
    QWidget *last = this;
    // Walks the whole focus chain to find its last widget.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        last = w;
    // Already reordered on an earlier show.
    if (last == btnCancel_New)
        return;
    for (QPushButton *b : {btnPrior_New, btnNext_New, btnInsert_New, btnOk_New, btnCancel_New}) {
        setTabOrder(last, b);
        last = b;
    }
}

void TfrmComEdit::watchKeys()
{
    // Only the widgets that exist now are watched; a control created later gets no filter.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TfrmComEdit::installHandlers()
{
    ClientDataSet &ds = editDataSet();
    // The owner's handlers are kept so restoreHandlers can give them back; m_handlersInstalled
    // tells done and the destructor whether that is still due.
    m_savedEvents = SaveDataSetEvents(ds);
    m_handlersInstalled = true;
    DataSetEvents &e = ds.events();
    e.onNewRecord = [this](ClientDataSet &d) { dsOnNewRecord(d); };
    e.afterInsert = [this](ClientDataSet &d) { dsAfterInsert(d); };
    e.beforeEdit = [this](ClientDataSet &d) { dsBeforeEdit(d); };
    e.beforePost = [this](ClientDataSet &d) { dsBeforePost(d); };
    e.afterPost = [this](ClientDataSet &d) { dsAfterPost(d); };
    e.beforeScroll = [this](ClientDataSet &d) { dsBeforeScroll(d); };
    e.afterScroll = [this](ClientDataSet &d) { dsAfterScroll(d); };
    e.afterApplyUpdates = [this](ClientDataSet &d) { dsAfterApplyUpdates(d); };
    // The connection is kept so restoreHandlers can cut it again.
    m_dataChange = connect(m_source, &DataSource::dataChange, this,
                           guarded([this](Field *field) { sDataChange(field); }));
}

void TfrmComEdit::restoreHandlers()
{
    if (EditDataSet)
        RestoreDataSetEvents(*EditDataSet, m_savedEvents);
    disconnect(m_dataChange);
    m_handlersInstalled = false;
}

void TfrmComEdit::FormClose()
{
    restoreHandlers();
}

// Accept and reject both end here, so the dataset gets its own handlers back whichever way the
// window closes.
void TfrmComEdit::done(int result)
{
    if (m_handlersInstalled)
        runGuarded([this] { FormClose(); });
    m_shown = false; // shown again, the window takes its dataset afresh
    QDialog::done(result);
}

void TfrmComEdit::reject()
{
    // Esc and the title bar discard changes as 取消 does.
    runGuarded([this] { btnCancel_NewClick(); });
}

void TfrmComEdit::btnCancel_NewClick()
{
    discardChanges();
    QDialog::reject();
}

void TfrmComEdit::discardChanges()
{
    if (!EditDataSet || !EditDataSet->isOpen())
        return;
    // cancel drops an edit or insert in progress; cancelUpdates then drops rows posted but never
    // applied.
    EditDataSet->cancel();
    if (EditDataSet->changeCount() > 0)
        EditDataSet->cancelUpdates();
}

// Dataset hooks ----------------------------------------------------------------------------------

void TfrmComEdit::dsOnNewRecord(ClientDataSet &ds)
{
    // Numbered only in Insert state, with an ID field and a known TableName.
    if (ds.state() == DataSetState::Insert && ds.findField("ID") && !TableName.isEmpty())
        numberNewRecord(ds);
    // RQ gets the server's date and ZT starts false.
    if (Field *rq = ds.findField("RQ"))
        rq->setAsString(Data().GetServerDate());
    if (Field *zt = ds.findField("ZT"))
        zt->setAsBoolean(false);
    // Focus goes to the name edit when a descendant placed one on the first page.
    if (auto *name = TabSheet_JBXX->findChild<QWidget *>("RzDBEdit_Name"))
        name->setFocus();
}

void TfrmComEdit::numberNewRecord(ClientDataSet &ds)
{
    // With max(ID) at 41 the new record gets ID 42, and BH gets 42 padded to four places.
    LookupInto(NextIDQuery(TableName), ds, "ID", false);
    if (Field *bh = ds.findField("BH"))
        bh->setAsString(sql::PadNumber(4, ds.fieldByName("ID").asInteger()));
}

// A snapshot of the record as it stood before the user changed it.
void TfrmComEdit::fillOldValues()
{
    ClientDataSet &ds = editDataSet();
    OldValues.assign(std::size_t(ds.fieldCount()), std::nullopt);
    for (const Field *f : ds.fields()) {
        // A picture stays on the server until it is shown; nobody compares one.
        if (f->dataType() != FieldType::Blob)
            OldValues[std::size_t(f->index())] = f->value();
    }
}

void TfrmComEdit::dsAfterInsert(ClientDataSet &)
{
    fillOldValues();
}

void TfrmComEdit::dsBeforeEdit(ClientDataSet &)
{
    fillOldValues();
}

void TfrmComEdit::dsBeforePost(ClientDataSet &ds)
{
    // Empty numeric fields become 0 before the check, so a required number left blank fails
    // isMissing as a zero.
    for (Field *f : ds.fields()) {
        if (f->isNumeric() && f->dataType() != FieldType::AutoNumber && !f->isCalculated()
            && !f->readOnly() && f->isNull())
            f->setValue(Value(0));
    }
    checkRequired(ds);
}

void TfrmComEdit::checkRequired(ClientDataSet &ds)
{
    // Upper-cased again in case a descendant set NotNullFields after FormShow.
    const QStringList required = NotNullFields.toUpper().split(';', Qt::SkipEmptyParts);
    if (required.isEmpty())
        return;
    // Depth first through the pages: the order the controls were placed in.
    for (QWidget *w : findChildren<QWidget *>()) {
        const auto *control = dynamic_cast<const DbControl *>(w);
        const Field *f = control ? control->field() : nullptr;
        // Skips controls without a field and controls bound to another dataset.
        if (!f || &f->dataSet() != &ds)
            continue;
        if (!required.contains(QString::fromStdString(f->fieldName()).toUpper()) || !isMissing(*f))
            continue;
        ShowMessageBox("'" + QString::fromStdString(f->displayLabel()) + "'未录入, 请继续录入!",
                       "录入错误", MessageIcon::Warning);
        // Brings forward the page that holds the control, so the focus below is visible.
        for (int i = 0; i < RzPageClient->count(); ++i)
            if (RzPageClient->widget(i)->isAncestorOf(w))
                RzPageClient->setCurrentIndex(i);
        w->setFocus();
        // Stops at the first missing field; the post is aborted and postRecord reports false.
        Abort();
    }
}

// Hooks for descendants; the dataset events reach them only while the window's handlers are
// installed.
void TfrmComEdit::dsAfterPost(ClientDataSet &) {}
void TfrmComEdit::dsBeforeScroll(ClientDataSet &) {}
void TfrmComEdit::dsAfterScroll(ClientDataSet &) {}
void TfrmComEdit::dsAfterApplyUpdates(ClientDataSet &) {}
void TfrmComEdit::dsOnCalcFields(ClientDataSet &) {}
void TfrmComEdit::sDataChange(Field *) {}
// Called after a successful apply, both from Save and from moveRecord's Yes.
void TfrmComEdit::MyAfterApplyUpdates() {}
// A descendant fills DuplicateValue here before HasDuplicate reads it.
void TfrmComEdit::SetDuplicateValue() {}
void TfrmComEdit::comboDroppingDown(DbComboBox &combo)
{
    // The shared handler outlives any one data module: it lists through this one's Tmpf only
    // while this drop-down lasts.
    TProcAllButtonObj &lookups = TProcAllButtonObj::instance();
    // Points the shared lookup object at this data module's Tmpf for the length of the call.
    const ScopedValue<ClientDataSet *> listQuery(lookups.ListQueryDataSet, &Data().Tmpf());
    lookups.ComboDropDown(combo);
}

// Saving -----------------------------------------------------------------------------------------

void TfrmComEdit::btnInsert_NewClick()
{
    // The window stays open; on success a fresh record follows.
    Save(true);
}

void TfrmComEdit::btnOk_NewClick()
{
    // The window closes only when everything was saved.
    if (Save(false))
        accept();
}

bool TfrmComEdit::recordPending() const
{
    const ClientDataSet &ds = editDataSet();
    const UpdateStatus status = ds.updateStatus();
    // Also true for a row posted earlier but not yet applied.
    return ds.editing() || status == UpdateStatus::Inserted || status == UpdateStatus::Modified;
}

bool TfrmComEdit::Save(bool andNew)
{
    RzPageClient->setCurrentIndex(0);
    // Throws before any check when no dataset was taken.
    editDataSet();
    // A record posted earlier but not applied is checked as well: it may never have been.
    if (recordPending() && HasDuplicate())
        return false;
    // A refused post or apply leaves the window open on the record.
    if (!postRecord() || !ApplyChanges())
        return false;
    MyAfterApplyUpdates();
    recordSaved();
    if (andNew)
        startNewRecord(EditMode == "A");
    return true;
}

void TfrmComEdit::startNewRecord(bool append)
{
    // Goes through the window's handlers, so onNewRecord numbers the record and afterInsert fills
    // OldValues.
    append ? EditDataSet->append() : EditDataSet->insert();
}

bool TfrmComEdit::postRecord()
{
    ClientDataSet &ds = editDataSet();
    // Nothing in edit means nothing to post; a silent abort from the checks gives false.
    return !ds.editing() || CatchSilentAbort([&] { ds.post(); });
}

// DuplicateValue reads "label|query": without a '|' there is no check, and any row the query
// returns means the value is taken, shown as label + "不能重复，请重新输入！".
bool TfrmComEdit::HasDuplicate()
{
    SetDuplicateValue();
    const qsizetype bar = DuplicateValue.indexOf('|');
    if (bar < 0)
        return false;
    const QString label = DuplicateValue.left(bar);
    const bool taken = QueryHasRow(DuplicateValue.mid(bar + 1).toStdString());
    if (taken)
        ShowMessageBox(label + "不能重复，请重新输入！", NetCardInfo().AppTitle, MessageIcon::None);
    return taken;
}

bool TfrmComEdit::ApplyChanges()
{
    ClientDataSet &ds = editDataSet();
    // Nothing to send counts as success and leaves ApplyOk as it was.
    if (ds.changeCount() == 0)
        return true;
    ApplyOk = false;
    // Attempts 0 to 9 may renumber; from attempt 10 a taken ID goes to the previous handler like
    // any other refusal.
    for (int attempt = 0;; ++attempt) {
        m_keyTaken = false;
        const bool mayRenumber = attempt < MaxRenumbering;
        // The handler in place before, to which every other refusal is passed.
        const ReconcileErrorEvent shown = ds.events().onReconcileError;
        int errors = 0;
        {
            // The refusal of a new record whose ID another client stored meanwhile is no
            // error of the user: it is numbered again and saved once more.
            ScopedValue<ReconcileErrorEvent> hook(
                    ds.events().onReconcileError,
                    [this, shown, mayRenumber](ClientDataSet &d, const ReconcileError &error) {
                        if (mayRenumber && keyTakenMeanwhile(d, error)) {
                            m_keyTaken = true;
                            return ReconcileAction::Skip;
                        }
                        // With no earlier handler a refusal is skipped without a message.
                        return shown ? shown(d, error) : ReconcileAction::Skip;
                    });
            errors = ds.applyUpdates(0);
        }
        if (errors == 0) {
            ApplyOk = true;
            return true;
        }
        // Any other refusal ends the save with the change still pending.
        if (!m_keyTaken)
            return false;
        // Then the loop applies once more with the new ID.
        renumberNewRecord();
    }
}

bool TfrmComEdit::keyTakenMeanwhile(ClientDataSet &ds, const ReconcileError &error)
{
    // Only a refused insert into a known table can have lost its ID.
    if (error.kind != UpdateStatus::Inserted || TableName.isEmpty())
        return false;
    const Field *id = ds.findField("ID");
    if (!id || id->isNull() || !id->isNumeric())
        return false;
    for (std::size_t i = 0; i < error.fieldNames.size() && i < error.newValues.size(); ++i) {
        if (!schema::sameName(error.fieldNames[i], "ID"))
            continue;
        const Value &refused = error.newValues[i];
        // Only the record being saved is numbered again, never another pending row.
        if (!refused.isNumber() || refused.toInt() != id->asInteger())
            return false;
        // The ID counts as taken only if the server now holds a row with it.
        return QueryHasRow("select ID from " + TableName.toStdString()
                           + " where ID = " + std::to_string(refused.toInt()));
    }
    // A refusal that names no ID field is not a taken key.
    return false;
}

void TfrmComEdit::renumberNewRecord()
{
    ClientDataSet &ds = editDataSet();
    // The BH the old ID would have produced, so a BH the user typed can be told apart.
    const std::string proposedBH = sql::PadNumber(4, ds.fieldByName("ID").asInteger());
    // Renumbering is no edit of the user's: the values the record started from stay.
    const std::vector<std::optional<Value>> kept = OldValues;
    // edit fires beforeEdit, which refills OldValues; the copy kept above is put back afterwards.
    ds.edit();
    LookupInto(NextIDQuery(TableName), ds, "ID", false);
    // With ID 42 and BH matching it, renumbering to 43 renews BH; a BH such as "A1" stays.
    if (Field *bh = ds.findField("BH"); bh && bh->asString() == proposedBH)
        bh->setAsString(sql::PadNumber(4, ds.fieldByName("ID").asInteger()));
    ds.post();
    OldValues = kept;
}

void TfrmComEdit::recordSaved()
{
    const ClientDataSet &ds = editDataSet();
    // ID, BH and MC of the saved record are kept as text.
    if (const Field *f = ds.findField("ID"))
        SavedID = QString::fromStdString(f->asString());
    if (const Field *f = ds.findField("BH"))
        SavedBH = QString::fromStdString(f->asString());
    if (const Field *f = ds.findField("MC"))
        SavedMC = QString::fromStdString(f->asString());
}

// Moving -----------------------------------------------------------------------------------------

void TfrmComEdit::btnPrior_NewClick()
{
    moveRecord(false);
}

void TfrmComEdit::btnNext_NewClick()
{
    moveRecord(true);
}

void TfrmComEdit::moveRecord(bool forward)
{
    ClientDataSet &ds = editDataSet();
    // The record is posted before moving; a refused post keeps it.
    if (!postRecord())
        return;
    if (ds.changeCount() > 0) {
        switch (ShowMessageBox("是否保存对当前资料的修改?", "资料保存", MessageIcon::Question,
                               MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            // Saving here checks what 确定 checks.
            if (recordPending() && HasDuplicate())
                return;
            if (!postRecord() || !ApplyChanges())
                return;
            MyAfterApplyUpdates();
            break;
        case MessageAnswer::No:
            // No drops every posted change not yet applied.
            ds.cancelUpdates();
            break;
        // Cancel, or closing the box, stays on the record.
        default:
            return;
        }
    }
    forward ? ds.next() : ds.prior();
    // Moving forward enables 前一; the button of the direction taken turns off at the end, e.g. next
    // reaching eof disables 后一.
    btnPrior_New->setEnabled(forward || !ds.bof());
    btnNext_New->setEnabled(!forward || !ds.eof());
}

// Keyboard ---------------------------------------------------------------------------------------

bool TfrmComEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Other events, and keys while the window is hidden, go to the base filter.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    // A key climbs from the focused control to its parents: act on it once, where it starts.
    QWidget *focused = focusWidget();
    // Every watched parent sees the same press as it climbs; only the focused widget, or the
    // dialog when nothing has focus, handles it.
    if (watched != (focused ? static_cast<QObject *>(focused) : this))
        return false;
    auto &key = static_cast<QKeyEvent &>(*event);
    return runGuarded([&] { return FormKeyDown(key); }, true);
}

bool TfrmComEdit::FormKeyDown(QKeyEvent &event)
{
    // Only these four modifiers count, so Enter on the keypad, which carries the keypad flag,
    // still matches no modifier.
    const Qt::KeyboardModifiers mods
            = event.modifiers()
              & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QWidget *focused = focusWidget();
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A button takes Enter as a click; a multi-line box as a line break.
        if (qobject_cast<QAbstractButton *>(focused) || isMultiLine(focused))
            return false;
        // Enter moves forward and Shift+Enter back; other combinations go to the control.
        if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
            focusNextPrevChild(mods == Qt::NoModifier);
            return true;
        }
        return false;
    case Qt::Key_F4:
    case Qt::Key_Down:
        // F4 alone or Alt+Down opens the button edit's button or the lookup's list.
        if (event.key() == Qt::Key_F4 ? mods != Qt::NoModifier : mods != Qt::AltModifier)
            return false;
        if (auto *edit = qobject_cast<DbButtonEdit *>(focused)) {
            edit->button()->click();
            return true;
        }
        if (auto *lookup = qobject_cast<DbLookupComboBox *>(focused)) {
            lookup->showPopup();
            return true;
        }
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (mods != Qt::ControlModifier)
            return false;
        // The Ctrl keys the window acts on; every other one stays the control's own.
        if (QPushButton *b = event.key() == Qt::Key_PageUp ? btnPrior_New : btnNext_New;
            b->isEnabled())
            event.key() == Qt::Key_PageUp ? btnPrior_NewClick() : btnNext_NewClick();
        return true;
    default:
        return false;
    }
}

} // namespace ko::client
