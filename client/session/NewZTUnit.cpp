/*
 * The new-account-set dialog's three edits are bound to fields of the given data source, so typing
 * goes straight into the current row. 创建 only checks that code and name are filled in and closes
 * with OK; the dialog itself writes nothing to the dataset.
 */
#include "client/session/NewZTUnit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/widgets/FixedDialog.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ko::client {

TNewZTFrm::TNewZTFrm(DataSource *accounts, QWidget *parent)
    : QDialog(parent)
    , m_accounts(accounts)
{
    setObjectName(QStringLiteral("NewZTFrm"));
    setWindowTitle(QStringLiteral("新建帐套"));
    buildControls(accounts);
    makeFixedDialog(*this, TitleButtons::Close);
}

void TNewZTFrm::buildControls(DataSource *accounts)
{
    // Every edit is bound to the same source; only the object name and field differ.
    auto makeEdit = [&](const char *objectName, const char *field) {
        auto *edit = new DbEdit(this);
        edit->setObjectName(QString::fromLatin1(objectName));
        edit->bind(accounts, QString::fromLatin1(field));
        return edit;
    };
    edtAccountNo = makeEdit("edtAccountNo", "AccountNo");
    edtAccountName = makeEdit("edtAccountName", "AccountName");
    edtCompanyName = makeEdit("edtCompanyName", "CompanyName");
    lblHint = new QLabel(QStringLiteral("（字母或数字）"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    btnCreate = new QPushButton(QStringLiteral("创建"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(edtAccountNo);
    codeRow->addWidget(lblHint);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐套代码"), codeRow);
    form->addRow(QStringLiteral("帐套名称"), edtAccountName);
    form->addRow(QStringLiteral("单位名称"), edtCompanyName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Wrapped in guarded(), like the other button handlers here.
    connect(btnCreate, &QPushButton::clicked, this, guarded(this, &TNewZTFrm::btnCreateClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TNewZTFrm::fieldText(const char *name) const
{
    // A missing source, or a dataset that is not open, reads as empty, so 创建 then refuses to
    // close.
    ClientDataSet *ds = m_accounts ? m_accounts->dataSet() : nullptr;
    if (!ds || !ds->isOpen())
        return {};
    // Trimmed, so a code of only spaces counts as empty.
    return QString::fromStdString(ds->fieldByName(name).asString()).trimmed();
}

void TNewZTFrm::btnCreateClick()
{
    // The code is checked before the name, and focus goes to the first empty field, so the user
    // fixes one field at a time.
    if (fieldText("AccountNo").isEmpty()) {
        ShowMessageBox(QStringLiteral("帐套代码不能为空"), QStringLiteral("提示"));
        edtAccountNo->setFocus();
        return;
    }
    if (fieldText("AccountName").isEmpty()) {
        ShowMessageBox(QStringLiteral("帐套名称不能为空"), QStringLiteral("提示"));
        edtAccountName->setFocus();
        return;
    }
    // The typed values already sit in the bound row; the caller decides what to do with it after
    // OK.
    accept();
}

} // namespace ko::client
