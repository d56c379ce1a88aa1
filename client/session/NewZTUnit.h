#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ko::client {

class DataSource;
class DbEdit;

/// The new-account-set dialog: code, name and company of the appended row of the management
/// dialog's list. 创建 closes with OK once code and name are filled in.
class TNewZTFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TNewZTFrm(DataSource *accounts, QWidget *parent = nullptr);

private:
    void buildControls(DataSource *accounts);
    void btnCreateClick();
    QString fieldText(const char *name) const;

    DataSource *m_accounts;
    DbEdit *edtAccountNo = nullptr;
    DbEdit *edtAccountName = nullptr;
    DbEdit *edtCompanyName = nullptr;
    QLabel *lblHint = nullptr;
    QPushButton *btnCreate = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace ko::client
