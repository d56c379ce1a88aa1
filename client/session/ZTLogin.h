#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace ko::client {

class ClientDataSet;
class DataSource;
class DbGrid;

/// The account-set selection dialog of start-up. Creating it connects the data module's
/// connection to the server and opens the list; showing it selects the remembered set; OK runs
/// the version check, makes the chosen set the session's and remembers it.
class TfrmZTLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmZTLogin(QWidget *parent = nullptr);
    ~TfrmZTLogin() override;

    /// False when creation did not reach the server: start-up ends without showing the dialog.
    bool Connected() const { return m_connected; }
    /// True once OK started the update script: start-up ends so that the new client can start.
    bool UpdateStarted() const { return m_updateStarted; }
    ClientDataSet &accounts() const { return *cdsAccounts; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void FormShow();
    void btnOkClick();

    std::unique_ptr<ClientDataSet> cdsAccounts;
    DataSource *sAccounts = nullptr;
    DbGrid *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *mnuNew = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuRename = nullptr;
    QToolButton *tbManage = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    bool m_connected = false;
    bool m_updateStarted = false;
};

} // namespace ko::client
