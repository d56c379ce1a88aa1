#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ko::client {

/// Changes the logged-in user's password: the old one must match, the new one be typed twice.
class TfrmSysPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSysPassword(QWidget *parent = nullptr);
    ~TfrmSysPassword() override;

private slots:
    void btnOkClick();

private:
    QLineEdit *addPasswordEdit(const char *name);
    bool writePassword(const QString &password);

    QLineEdit *edtOldPassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtCheckPassword = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace ko::client
