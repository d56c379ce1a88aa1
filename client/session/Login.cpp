/*
 * The login dialog. Its constructor asks the server to open the configured account set; on failure
 * the entry controls are disabled, otherwise the AppUser dataset is opened and its codes and names
 * fill the drop-down list. `PrepareShow`, called before showing, creates the System and Reports
 * folders, loads demonstration data on the first run and prefills the last code used. OK checks
 * the code and password against the rows in memory, then loads the company's rights and stores the
 * user in the session object. `done` saves the code and closes AppUser on accept and on cancel
 * alike.
 */
#include "client/session/Login.h"

#include "client/data/ClientDataSet.h"
#include "client/session/AppPath.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/session/LoginEnterFocus.h"
#include "client/session/NetCardInfo.h"
#include "client/session/SysConfig.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextStream>
#include <QTreeView>

namespace ko::client {

namespace {

const QString LoginCaption = QStringLiteral("系统登录");
// Applies to both the code box and the password box.
constexpr int MaxCodeLength = 8; // width of uCode and uPassword

QString text(const ClientDataSet &ds, const char *field)
{
    return QString::fromStdString(ds.fieldByName(field).asString());
}

void showError(const std::exception &e)
{
    showErrorBox(e);
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmLogin");
    setWindowTitle(QStringLiteral("用户登录"));
    buildControls();
    connectAccount();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::buildControls()
{
    cbCode = new QComboBox(this);
    cbCode->setObjectName("cbCode");
    cbCode->setEditable(true);
    cbCode->setInsertPolicy(QComboBox::NoInsert);
    cbCode->lineEdit()->setMaxLength(MaxCodeLength);
    m_userList = new QStandardItemModel(0, 2, this);
    m_userList->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户名称")});
    auto *view = new QTreeView(cbCode);
    view->setRootIsDecorated(false);
    cbCode->setModel(m_userList);
    cbCode->setView(view);
    // Column 0 is the code, so the edit text and `currentText()` give the user code, not the name.
    cbCode->setModelColumn(0);

    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(MaxCodeLength);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName("btnOk");
    // Enabled by `codeChanged` once there is a code and the account set is open.
    btnOk->setEnabled(false);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName("btnCancel");
    lblHint1 = new QLabel(QStringLiteral("初始密码为空"), this);
    lblHint1->setObjectName("lblHint1");
    lblHint2 = new QLabel(QStringLiteral("直接确定即可"), this);
    lblHint2->setObjectName("lblHint2");

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(new QLabel(QStringLiteral("用户代码"), this), 0, 0);
    grid->addWidget(cbCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密    码"), this), 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(lblHint1, 2, 0);
    grid->addWidget(lblHint2, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    auto *enter = new LoginEnterFocus(this);
    enter->link(cbCode, edtPassword);
    enter->link(cbCode->lineEdit(), edtPassword);
    enter->link(edtPassword, btnOk);

    // Fires only when the text actually changes, so `PrepareShow` also calls the handler itself.
    connect(cbCode, &QComboBox::editTextChanged, this, guarded(this, &TfrmLogin::codeChanged));
    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TfrmLogin::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

ClientDataSet &TfrmLogin::users()
{
    return Data().dataSet("AppUser");
}

void TfrmLogin::connectAccount()
{
    // The server answers non-zero when it could not open the account set's database.
    const int failed = Data().ConnectAct(SysConfig::ReadDatabaseType(),
                                         NetCardInfo().CurrentAccountNo.toStdString());
    // With `m_ready` false, `codeChanged` keeps OK disabled for the life of the dialog.
    if (failed != 0) {
        cbCode->setEnabled(false);
        edtPassword->setEnabled(false);
        btnOk->setEnabled(false);
        m_ready = false;
        return;
    }
    m_ready = true;
    // Reached only when the account set opened, so AppUser is read from that database.
    openUsers();
}

void TfrmLogin::openUsers()
{
    try {
        users().open();
        fillUserList();
    } catch (const std::exception &e) {
        // The dialog still opens; each login attempt tries again and reports the error.
        showError(e);
    }
}

void TfrmLogin::fillUserList()
{
    ClientDataSet &ds = users();
    // Cleared first, so a refill after loading demonstration data lists no user twice.
    m_userList->removeRows(0, m_userList->rowCount());
    for (ds.first(); !ds.eof(); ds.next())
        m_userList->appendRow(
                {new QStandardItem(text(ds, "uCode")), new QStandardItem(text(ds, "uName"))});
    // No row is selected, so the box starts blank until a code is set.
    cbCode->setCurrentIndex(-1);
    fitUserListWidth();
}

void TfrmLogin::fitUserListWidth()
{
    // The list drops down as wide as both columns need, not as narrow as the box.
    auto *view = static_cast<QTreeView *>(cbCode->view());
    view->header()->resizeSections(QHeaderView::ResizeToContents);
    // Width is two frame widths plus the scroll bar's width, plus the width of each column after
    // fitting to contents.
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_userList->columnCount(); ++column)
        width += view->header()->sectionSize(column);
    view->setMinimumWidth(width);
}

bool TfrmLogin::PrepareShow()
{
    // A missing System folder marks the first run; demonstration data is considered only then.
    if (!QDir(AppPath("System")).exists()) {
        QDir().mkpath(AppPath("System"));
        // Checked before loading, because a successful load deletes the file.
        const bool demo = QFile::exists(AppPath(DemoFile));
        if (!loadDemoData()) {
            ShowMessageBox(QStringLiteral("加载演示数据失败！"), QStringLiteral("错误"),
                           MessageIcon::Error);
            return false;
        }
        // The demonstration data brings its own users: list them at this first login too.
        if (demo && m_ready) {
            users().close();
            openUsers();
        }
    }
    if (!QDir(AppPath("Reports")).exists())
        QDir().mkpath(AppPath("Reports"));
    // The last code saved by `done`, or SYS when none was saved.
    QString code = SysConfig::Read("login", "user");
    if (code.isEmpty())
        code = QStringLiteral("SYS");
    cbCode->setEditText(code);
    // Called directly, since setting the same text emits no change signal and OK would stay
    // disabled.
    codeChanged(cbCode->currentText());
    return true;
}

bool TfrmLogin::loadDemoData()
{
    QFile file(AppPath(DemoFile));
    // With no demo file there is nothing to load, which counts as success.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    // Each non-blank line is sent as one statement.
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty())
            ExecSql(line.toStdString()); // a failing statement is skipped
    }
    file.close();
    // Removed after running, even if some statements failed, so the data loads only once.
    file.remove();
    return true;
}

void TfrmLogin::codeChanged(const QString &text)
{
    btnOk->setEnabled(m_ready && !text.isEmpty());
}

void TfrmLogin::btnOkClick()
{
    // When AppUser still cannot be opened, the error has already been shown.
    if (!ensureUsersOpen())
        return;
    // A match leaves the dataset on that user's row, which the password check and `logIn` then
    // read; matching ignores case.
    if (!findUser(cbCode->currentText())) {
        ShowMessageBox(QStringLiteral("无效的用户代码,请重新输入!"), LoginCaption,
                       MessageIcon::Error);
        cbCode->setFocus();
        return;
    }
    // Exact, case-sensitive comparison; an empty stored password accepts an empty box.
    if (edtPassword->text() != text(users(), "uPassword")) {
        ShowMessageBox(QStringLiteral("无效的密码, 请重新输入!"), LoginCaption, MessageIcon::Error);
        edtPassword->setFocus();
        return;
    }
    try {
        // If this throws, no user is stored and the dialog stays open showing the error.
        logIn();
    } catch (const std::exception &e) {
        showError(e);
    }
}

bool TfrmLogin::ensureUsersOpen()
{
    if (users().isOpen())
        return true;
    openUsers();
    return users().isOpen();
}

bool TfrmLogin::findUser(const QString &code)
{
    // Compared here rather than in a query, so any text the user types stays out of SQL.
    ClientDataSet &ds = users();
    for (ds.first(); !ds.eof(); ds.next())
        if (text(ds, "uCode").compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TfrmLogin::logIn()
{
    TGlobal &global = Global();
    // Loaded before the user is stored, so a failure here stores no login.
    global.SystemFunctionRight().LoadCompany();
    const ClientDataSet &ds = users();
    // ID is narrowed to int and gID is stored as the user's groups.
    global.SetLoggedInUser(int(ds.fieldByName("ID").asInteger()), text(ds, "uCode"),
                           text(ds, "uName"), text(ds, "uPassword"), text(ds, "gID"));
    accept();
}

void TfrmLogin::done(int result)
{
    // Runs on accept and reject alike, so the typed code is saved even when login is cancelled;
    // the dialog closes afterwards in either case.
    runGuarded([this] {
        SysConfig::Write("login", "user", cbCode->currentText());
        users().close();
    });
    QDialog::done(result);
}

} // namespace ko::client
