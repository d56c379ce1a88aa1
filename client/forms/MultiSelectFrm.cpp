/*
 * Lets the user check entries of one kind and hands back their IDs and names. The list always
 * starts with the "所有" entry at row 0. SetSelectKind reads the preselection left in SelectedIDs,
 * drops every other entry, and for the group kind refills the list from AppUserGroup through the
 * shared temporary dataset. itemChanged stops "所有" and single entries from being checked together.
 * OK writes SelectedIDs, SelectedNames and SelectOk, so callers set SelectedIDs, then call
 * SetSelectKind, then show the dialog.
 */
#include "client/forms/MultiSelectFrm.h"

#include "client/session/Dm.h"
#include "client/widgets/FixedDialog.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ko::client {

namespace {

// Item data roles from Qt::UserRole on do not clash with the roles Qt itself uses for the shown
// text and check state.
constexpr int IdRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
// Compared with SelectKind, which SetSelectKind upper-cases, so "group" and "Group" select it too.
const char *const GroupKind = "GROUP";
// fillGroups reads the columns by position: column 0 is the ID and column 1 the shown name.
const char *const GroupQuery = " select id,gName as mc from AppUserGroup order by id";

/// Closes a shared dataset however the reading ends.
struct ClosedAfterwards
{
    ClientDataSet &ds;
    ~ClosedAfterwards() { ds.close(); }
};

} // namespace

TMultiSelectFrm::TMultiSelectFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("MultiSelectFrm");
    setWindowTitle(QStringLiteral("多选"));
    // Sizable, with the close button as its only title-bar button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    CheckListBoxItem = new QListWidget(this);
    CheckListBoxItem->setObjectName("CheckListBoxItem");
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("退出(&C)"), this);
    btnCancel->setObjectName("btnCancel");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CheckListBoxItem);
    layout->addLayout(buttons);
    setMinimumSize(220, 200);
    resize(300, 360);

    // Added before any other entry, so it stays at row 0, the row itemChanged and btnOkClick treat
    // as "所有".
    addEntry(AllId, QStringLiteral("所有"), false);
    connect(CheckListBoxItem, &QListWidget::itemChanged, this,
            guarded(this, &TMultiSelectFrm::itemChanged));
    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TMultiSelectFrm::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMultiSelectFrm::~TMultiSelectFrm() = default;

// Example: " ( 3, x,5 ) " is trimmed and loses its parentheses, leaving " 3, x,5 ". That splits
// into " 3", " x" and "5 ", which gives {3,5}. An empty string or "()" gives an empty list.
std::vector<int> TMultiSelectFrm::parseIds(const QString &ids)
{
    QString inner = ids.trimmed();
    if (inner.startsWith('('))
        inner.remove(0, 1);
    if (inner.endsWith(')'))
        inner.chop(1);
    std::vector<int> out;
    for (const QString &part : inner.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            out.push_back(id);
    }
    return out;
}

void TMultiSelectFrm::SetSelectKind(const QString &kind)
{
    // The preselection is read before SelectedIDs is cleared. SelectedIDs then stays empty until
    // OK sets it.
    const std::vector<int> preselected = parseIds(SelectedIDs);
    SelectedIDs.clear();
    // A second call lists the kind afresh instead of appending its entries again.
    while (CheckListBoxItem->count() > 1)
        std::unique_ptr<QListWidgetItem>(CheckListBoxItem->takeItem(CheckListBoxItem->count() - 1));
    SelectKind = kind.toUpper();
    // Any other kind leaves just "所有" and the old title.
    if (SelectKind == GroupKind) {
        setWindowTitle(QStringLiteral("请选择") + QStringLiteral("用户组"));
        fillGroups(preselected);
    }
}

void TMultiSelectFrm::fillGroups(const std::vector<int> &preselected)
{
    ClientDataSet &ds = Data().Tmp();
    // The shared dataset is closed first, because its command can only be replaced on a closed
    // dataset that another user may have left open.
    ds.close();
    ds.setCommandText(GroupQuery);
    // Declared before open, so the dataset is closed even when open or a row read throws.
    ClosedAfterwards closer{ds};
    ds.open();
    for (ds.first(); !ds.eof(); ds.next()) {
        const int id = int(ds.value(0).toInt());
        const bool checked
                = std::find(preselected.begin(), preselected.end(), id) != preselected.end();
        addEntry(id, QString::fromStdString(ds.value(1).toText()), checked);
    }
}

void TMultiSelectFrm::addEntry(int id, const QString &name, bool checked)
{
    // The ID and name are kept beside the shown text: a name may hold parentheses itself.
    auto *item = new QListWidgetItem(name + "(" + QString::number(id) + ")");
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(IdRole, id);
    item->setData(NameRole, name);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // The flag spans the insertion, so an entry added already checked cannot set off the exclusion
    // in itemChanged.
    m_adjusting = true;
    CheckListBoxItem->addItem(item);
    m_adjusting = false;
}

void TMultiSelectFrm::itemChanged(QListWidgetItem *item)
{
    // Only a newly checked entry acts, so unchecking never cascades. The flag also makes the
    // setCheckState calls below return here at once.
    if (m_adjusting || item->checkState() != Qt::Checked)
        return;
    m_adjusting = true;
    const int row = CheckListBoxItem->row(item);
    // "所有" and single entries exclude each other.
    if (row == 0) {
        for (int i = 1; i < CheckListBoxItem->count(); ++i)
            CheckListBoxItem->item(i)->setCheckState(Qt::Unchecked);
    } else {
        CheckListBoxItem->item(0)->setCheckState(Qt::Unchecked);
    }
    m_adjusting = false;
}

void TMultiSelectFrm::btnOkClick()
{
    // For groups, "所有" is refused and the dialog stays open with SelectOk unchanged.
    if (SelectKind == GroupKind && CheckListBoxItem->item(0)->checkState() == Qt::Checked) {
        ShowMessageBox(QStringLiteral("不能选择【所有(0)】"), windowTitle(), MessageIcon::Warning);
        return;
    }
    QStringList ids;
    QStringList names;
    for (int i = 0; i < CheckListBoxItem->count(); ++i) {
        const QListWidgetItem *item = CheckListBoxItem->item(i);
        // IDs and names come out in list order, which for groups is the query's order by id.
        if (item->checkState() != Qt::Checked)
            continue;
        ids << QString::number(item->data(IdRole).toInt());
        names << item->data(NameRole).toString();
    }
    // With nothing checked, a message is shown and the dialog stays open without changing
    // SelectedIDs or SelectOk.
    if (ids.isEmpty()) {
        ShowMessageBox(windowTitle(), QStringLiteral("信息"), MessageIcon::Information);
        return;
    }
    // Example: groups 3 and 5 checked give "(3,5)", the same form parseIds reads as a
    // preselection.
    SelectedIDs = "(" + ids.join(',') + ")";
    SelectedNames = names.join(',');
    SelectOk = true;
    accept();
}

void TMultiSelectFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred after the base class has handled the show, on each showing.
    centreOnScreen(*this);
}

} // namespace ko::client
