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

/// The account-set management dialog: creates account sets with their folder and database,
/// deletes them with their folder (never the set in use) and renames them.
class TfrmZTManager : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmZTManager(QWidget *parent = nullptr);
    ~TfrmZTManager() override;

    ClientDataSet &accounts() const { return *cdsAccounts; }

    void NewAccountSet();
    void DeleteAccountSet();
    void RenameAccountSet();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    /// Creates the set's folder and database; the reason it could not, else empty.
    QString createFolder(const QString &accountNo);

    std::unique_ptr<ClientDataSet> cdsAccounts;
    DataSource *sAccounts = nullptr;
    DbGrid *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *mnuNew = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuRename = nullptr;
    QToolButton *tbManage = nullptr;
    QPushButton *btnClose = nullptr;
};

} // namespace ko::client
