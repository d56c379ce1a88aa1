/*
 * Renames an account set. `RenameCurrent` puts the accounts dataset into edit mode and shows the
 * dialog modally, its edit box bound to the AccountName field through the given data source. OK
 * closes the dialog only when the dataset holds a non-blank name; the edit is then posted and
 * applied through `ApplyAccounts`. Cancel or closing the dialog cancels the edit, leaving the row
 * unchanged.
 */
#include "client/session/EditZTUnit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/session/ZTAccounts.h"
#include "client/widgets/FixedDialog.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ko::client {

TEditZTFrm::TEditZTFrm(DataSource *accounts, QWidget *parent)
    : QDialog(parent)
    , m_accounts(accounts)
{
    setObjectName(QStringLiteral("EditZTFrm"));
    setWindowTitle(QStringLiteral("修改帐套"));
    buildControls(accounts);
    makeFixedDialog(*this, TitleButtons::Close);
}

void TEditZTFrm::buildControls(DataSource *accounts)
{
    edtAccountName = new DbEdit(this);
    edtAccountName->setObjectName(QStringLiteral("edtAccountName"));
    // Bound to the data source, so the box shows and edits the current row's AccountName.
    edtAccountName->bind(accounts, QStringLiteral("AccountName"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套名称"), edtAccountName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TEditZTFrm::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditZTFrm::btnOkClick()
{
    ClientDataSet *ds = m_accounts ? m_accounts->dataSet() : nullptr;
    // The name is read from the dataset's field, not from the box; no source, no dataset, a closed
    // dataset or a name of only blanks all count as empty.
    const bool empty = !ds || !ds->isOpen()
                       || QString::fromStdString(ds->fieldByName("AccountName").asString())
                                  .trimmed()
                                  .isEmpty();
    if (empty) {
        ShowMessageBox(QStringLiteral("帐套名称不能为空"), QStringLiteral("提示"));
        edtAccountName->setFocus();
        // The dialog stays open for another try.
        return;
    }
    accept();
}

bool TEditZTFrm::RenameCurrent(ClientDataSet &accounts, DataSource *source, QWidget *parent)
{
    // A closed or empty dataset has no current row to rename, so no dialog is shown.
    if (!accounts.isOpen() || accounts.isEmpty())
        return false;
    // Edit mode starts before the dialog so that the bound box writes into the current record.
    accounts.edit();
    TEditZTFrm form(source, parent);
    if (!ExecModalForm(form)) {
        // Cancelling discards whatever the box changed in the record.
        accounts.cancel();
        return false;
    }
    accounts.post();
    // Posted locally first; the result is whether `ApplyAccounts` succeeded.
    return ApplyAccounts(accounts);
}

} // namespace ko::client
