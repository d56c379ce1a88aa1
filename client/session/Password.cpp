/*
 * Builds the change-password dialog and, on OK, checks the old password against the session's copy
 * and the new one against its retyped copy. Only then is AppUser updated through a pooled
 * temporary dataset, and the session's copy of the password changes only after that update reports
 * a row. Enter in each edit moves the focus on to the next edit and finally to OK instead of
 * pressing OK early.
 */
#include "client/session/Password.h"

#include "client/data/ClientDataSet.h"
#include "client/session/Global.h"
#include "client/session/LoginEnterFocus.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"
#include "shared/sql/SqlLiterals.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ko::client {

namespace {

const QString PasswordCaption = QStringLiteral("更改密码");
// All three edits are capped at this many characters.
constexpr int MaxPasswordLength = 8; // width of uPassword

/// Gives the pooled dataset back however the statement ends.
struct PoolLease
{
    ClientDataSet &ds;
    ~PoolLease() { ds.close(); }
};

} // namespace

TfrmSysPassword::TfrmSysPassword(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmSysPassword");
    setWindowTitle(PasswordCaption);
    auto *form = new QFormLayout(this);
    form->setSizeConstraint(QLayout::SetFixedSize);
    edtOldPassword = addPasswordEdit("edtOldPassword");
    edtNewPassword = addPasswordEdit("edtNewPassword");
    edtCheckPassword = addPasswordEdit("edtCheckPassword");
    form->addRow(QStringLiteral("原 密 码"), edtOldPassword);
    form->addRow(QStringLiteral("新 密 码"), edtNewPassword);
    form->addRow(QStringLiteral("核对密码"), edtCheckPassword);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName("btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);

    // Enter chain: old → new → check → OK; OK is the default button, so Enter on it submits.
    auto *enter = new LoginEnterFocus(this);
    enter->link(edtOldPassword, edtNewPassword);
    enter->link(edtNewPassword, edtCheckPassword);
    enter->link(edtCheckPassword, btnOk);

    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TfrmSysPassword::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSysPassword::~TfrmSysPassword() = default;

QLineEdit *TfrmSysPassword::addPasswordEdit(const char *name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(MaxPasswordLength);
    return edit;
}

void TfrmSysPassword::btnOkClick()
{
    TGlobal &global = Global();
    // Compared with the password kept in the session since login, not with the database.
    if (edtOldPassword->text() != global.UserPassword) {
        ShowMessageBox(QStringLiteral("原口令输入错误，不能成功修改！"), PasswordCaption,
                       MessageIcon::Warning);
        return;
    }
    // An empty new password passes when both edits are empty; only the match is checked.
    if (edtNewPassword->text() != edtCheckPassword->text()) {
        ShowMessageBox(QStringLiteral("口令核对错误，不能成功修改！"), PasswordCaption,
                       MessageIcon::Warning);
        return;
    }
    const QString password = edtNewPassword->text();
    // The database is written first; if it fails, the session keeps the old password, so the two
    // stay in step.
    if (!writePassword(password))
        return;
    // From here on the old-password check in this dialog expects the new password.
    global.SetUserPassword(password);
    ShowMessageBox(QStringLiteral("口令已成功修改，请紧记！"), PasswordCaption,
                   MessageIcon::Information);
    accept();
}

bool TfrmSysPassword::writePassword(const QString &password)
{
    // The row is chosen by the logged-in user's code from the session record.
    const std::string sql
            = "update AppUser set uPassword = " + sql::quoteText(password.toStdString())
              + "where uCode = " + sql::quoteText(Global().UserCode.toStdString());
    ClientDataSet &ds = GetTmpDataSet();
    PoolLease lease{ds};
    try {
        ds.setCommandText(sql);
        // execute() returning zero rows means no user row matched the code.
        if (ds.execute() > 0)
            return true;
        // The user's row is gone: saying the password changed would be untrue.
        ShowMessageBox(QStringLiteral("口令未能修改：找不到当前用户！"), PasswordCaption,
                       MessageIcon::Warning);
    } catch (const std::exception &e) {
        // Any error from setting or running the statement is shown here and reported as failure.
        showErrorBox(e);
    }
    return false;
}

} // namespace ko::client
