/*
 * Shows one row the server refused: its update kind, the server's message and a three-column table
 * of field, new and original values, with one radio button for each reconcile action. The two
 * filter boxes rebuild the table whenever they are toggled. ask() runs the dialog modally and
 * turns Cancel into Abort, otherwise returning the checked action. The dialog keeps a reference to
 * the error, so the error must outlive it; ask() meets this because the dialog is a local.
 */
#include "client/session/ReconcileDialog.h"

#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ko::client {

namespace {

struct ActionChoice
{
    ReconcileAction action;
    const char *text;
};

// The order here is the order of the radio buttons; each button's group ID is the action's enum
// value, which action() turns back into the action.
const ActionChoice choices[] = {
        {ReconcileAction::Skip, "Skip"},       {ReconcileAction::Cancel, "Cancel"},
        {ReconcileAction::Correct, "Correct"}, {ReconcileAction::Refresh, "Refresh"},
        {ReconcileAction::Merge, "Merge"},     {ReconcileAction::Abort, "Abort"},
};

// A null value shows as <Null> so it can be told apart from an empty text.
QString cell(const Value &v)
{
    return v.isNull() ? QStringLiteral("<Null>") : QString::fromStdString(v.toText());
}

} // namespace

QString ReconcileDialog::updateTypeText(UpdateStatus kind)
{
    switch (kind) {
    case UpdateStatus::Inserted:
        return QStringLiteral("Insert");
    case UpdateStatus::Deleted:
        return QStringLiteral("Delete");
    // Every status other than inserted or deleted is shown as Modified.
    default:
        return QStringLiteral("Modified");
    }
}

ReconcileDialog::ReconcileDialog(const ClientDataSet &, const ReconcileError &error,
                                 QWidget *parent)
    : QDialog(parent)
    , m_error(error)
{
    setObjectName("ReconcileErrorForm");
    setWindowTitle("Update Error");
    auto *layout = new QVBoxLayout(this);
    auto *type = new QLabel("Update Type: " + updateTypeText(error.kind), this);
    type->setObjectName("UpdateType");
    layout->addWidget(type);
    layout->addWidget(new QLabel("Error Message:", this));
    auto *message = new QLabel(QString::fromStdString(error.message), this);
    message->setObjectName("ErrorMsg");
    message->setWordWrap(true);
    layout->addWidget(message);

    m_values = new QTableWidget(this);
    m_values->setObjectName("UpdateData");
    m_values->setColumnCount(3);
    m_values->setHorizontalHeaderLabels({"Field Name", "Modified Value", "Original Value"});
    m_values->horizontalHeader()->setStretchLastSection(true);
    m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_values);

    auto *group = new QGroupBox(" Reconcile Action ", this);
    auto *groupLayout = new QVBoxLayout(group);
    m_actions = new QButtonGroup(this);
    for (const auto &c : choices) {
        auto *radio = new QRadioButton(c.text, group);
        // Object names come out as ActionSkip, ActionCancel and so on.
        radio->setObjectName(QString("Action") + c.text);
        groupLayout->addWidget(radio);
        m_actions->addButton(radio, int(c.action));
    }
    layout->addWidget(group);

    m_conflictsOnly = new QCheckBox("Show conflicting fields only", this);
    m_changedOnly = new QCheckBox("Show changed fields only", this);
    layout->addWidget(m_conflictsOnly);
    layout->addWidget(m_changedOnly);
    connect(m_conflictsOnly, &QCheckBox::toggled, this,
            guarded(this, &ReconcileDialog::fillValues));
    connect(m_changedOnly, &QCheckBox::toggled, this, guarded(this, &ReconcileDialog::fillValues));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Skip is checked from the start, so action() has a checked button even when the user picks
    // nothing.
    setAction(ReconcileAction::Skip);
    fillValues();
}

void ReconcileDialog::fillValues()
{
    // The table is cleared and rebuilt in full each time, so toggling a filter off brings the
    // hidden rows back.
    m_values->setRowCount(0);
    for (std::size_t i = 0; i < m_error.fieldNames.size(); ++i) {
        // A value list shorter than the field names is padded with a default Value for the missing
        // places.
        const Value oldValue = i < m_error.oldValues.size() ? m_error.oldValues[i] : Value();
        const Value newValue = i < m_error.newValues.size() ? m_error.newValues[i] : Value();
        // For example old 5 and new 5 counts as unchanged and is hidden while either filter box is
        // ticked; old 5 and new 7 always shows.
        const bool changed = !(oldValue == newValue);
        // The server tells no conflicting values apart, so conflicts are the changed fields.
        if ((m_changedOnly->isChecked() || m_conflictsOnly->isChecked()) && !changed)
            continue;
        const int row = m_values->rowCount();
        m_values->insertRow(row);
        m_values->setItem(row, 0,
                          new QTableWidgetItem(QString::fromStdString(m_error.fieldNames[i])));
        m_values->setItem(row, 1, new QTableWidgetItem(cell(newValue)));
        m_values->setItem(row, 2, new QTableWidgetItem(cell(oldValue)));
    }
}

ReconcileAction ReconcileDialog::action() const
{
    return ReconcileAction(m_actions->checkedId());
}

void ReconcileDialog::setAction(ReconcileAction action)
{
    if (auto *b = m_actions->button(int(action)))
        b->setChecked(true);
}

ReconcileAction ReconcileDialog::ask(ClientDataSet &dataSet, const ReconcileError &error)
{
    ReconcileDialog dialog(dataSet, error);
    // Cancel, or closing the window, answers Abort.
    return ExecModalForm(dialog) ? dialog.action() : ReconcileAction::Abort;
}

} // namespace ko::client
