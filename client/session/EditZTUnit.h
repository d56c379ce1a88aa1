#pragma once

#include <QDialog>

class QPushButton;

namespace ko::client {

class ClientDataSet;
class DataSource;
class DbEdit;

/// The rename dialog: the name of the current row of the list that opened it.
class TEditZTFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditZTFrm(DataSource *accounts, QWidget *parent = nullptr);

    /// Renames the current row of `accounts` (shown through `source`): edit, the dialog, then
    /// apply at once on OK or cancel the edit otherwise. True when a new name was applied.
    static bool RenameCurrent(ClientDataSet &accounts, DataSource *source,
                              QWidget *parent = nullptr);

private:
    void buildControls(DataSource *accounts);
    void btnOkClick();

    DataSource *m_accounts;
    DbEdit *edtAccountName = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace ko::client
