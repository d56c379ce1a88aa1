#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace ko::client {

class ClientDataSet;

/// The login dialog. Creating it asks the server to open the chosen account set's database
/// (NetCardInfo().CurrentAccountNo); Ready() tells whether that worked. Before it is shown,
/// PrepareShow() makes the working folders, loads the demonstration data of a first run and
/// puts the remembered user code in. OK checks the code and password against AppUser and fills
/// the session object.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *DemoFile = "demo.txt";

    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    /// False when the server built no connection for the account set: the dialog is not shown.
    bool Ready() const { return m_ready; }
    /// False when the demonstration data could not be read (its message has been shown).
    bool PrepareShow();

    /// Remembers the user code whatever the result, and lets go of AppUser.
    void done(int result) override;

private slots:
    void btnOkClick();
    void codeChanged(const QString &text);

private:
    void buildControls();
    void connectAccount();
    void openUsers();
    void fillUserList();
    void fitUserListWidth();
    bool loadDemoData();
    bool ensureUsersOpen();
    bool findUser(const QString &code);
    void logIn();
    static ClientDataSet &users();

    QComboBox *cbCode = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblHint1 = nullptr;
    QLabel *lblHint2 = nullptr;
    QStandardItemModel *m_userList = nullptr;
    bool m_ready = false;
};

} // namespace ko::client
