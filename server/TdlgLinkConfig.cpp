/*
 * Builds and runs the modal dialog in which the operator enters the database server, login,
 * password and database name, and checks them before they are returned. Two small widget
 * subclasses turn a label click and a drop-down opening into calls of testLink and fillDatabases.
 * Both read the current fields through settings() and ask the database side under a wait cursor.
 * showEvent refills the fields each time the dialog appears, done lets OK close only settings that
 * pass server::testLink, and ShowLinkDialog wraps that sequence and returns the confirmed
 * settings.
 */
#include "server/TdlgLinkConfig.h"

#include "shared/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>

#include <functional>

namespace ko::server {

namespace {

/// A label that acts when clicked.
class ClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The release must fall inside the label, so pressing on it and letting go elsewhere calls
        // nothing, as with a push button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && clicked)
            clicked();
    }
};

/// A drop-down list that fills itself just before it opens.
class FillingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToOpen;

    // Runs the callback before the base class opens the list, so the list shows what the callback
    // has just put in.
    void showPopup() override
    {
        if (aboutToOpen)
            aboutToOpen();
        QComboBox::showPopup();
    }
};

/// The hourglass while the database server is asked.
class WaitCursor
{
public:
    // Restoring in the destructor keeps the cursor from staying an hourglass when the work in the
    // enclosing block throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TdlgLinkConfig::TdlgLinkConfig(std::string iniPath, std::string defaultDatabase, QWidget *parent)
    : QDialog(parent)
    , m_iniPath(std::move(iniPath))
    , m_defaultDatabase(std::move(defaultDatabase))
{
    build();
}

void TdlgLinkConfig::build()
{
    setObjectName("dlgLinkConfig");
    setWindowTitle(QStringLiteral("配置数据库"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto *grid = new QGridLayout(this);
    // Puts a caption and its field side by side in a new row below the existing ones; the buddy
    // lets the label pass keyboard focus to its field.
    auto addRow = [&](const char *labelName, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(labelName);
        label->setBuddy(field);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    edServer = new QLineEdit(QStringLiteral("."), this);
    edServer->setObjectName("edServer");
    addRow("lbServer", QStringLiteral("数据库服务器："), edServer);
    edUID = new QLineEdit(QStringLiteral("sa"), this);
    edUID->setObjectName("edUID");
    addRow("lbUID", QStringLiteral("用户名："), edUID);
    edPWD = new QLineEdit(this);
    edPWD->setObjectName("edPWD");
    edPWD->setEchoMode(QLineEdit::Password);
    addRow("lbPWD", QStringLiteral("密码："), edPWD);
    auto *databases = new FillingComboBox(this);
    // The database names are fetched each time the list opens, using whatever server and login are
    // entered at that moment.
    databases->aboutToOpen = [this] { fillDatabases(); };
    edDBName = databases;
    edDBName->setObjectName("edDBName");
    edDBName->setEditable(true);
    edDBName->setToolTip(QStringLiteral("在这里输入连接数据库名"));
    addRow("lbDBName", QStringLiteral("数据库名称："), edDBName);

    auto *test = new ClickLabel(QStringLiteral("测试连接..."), this);
    test->clicked = [this] { testLink(); };
    test->setCursor(Qt::PointingHandCursor);
    Label1 = test;
    Label1->setObjectName("Label1");
    chbTrust = new QCheckBox(QStringLiteral("使用信任连接"), this);
    chbTrust->setObjectName("chbTrust");
    chbTrust->setToolTip(QStringLiteral("Win NT 信任连接\nWindow 9x 系统不能选择此方式"));
    connect(chbTrust, &QCheckBox::toggled, this, [this](bool on) { trustToggled(on); });
    const int row = grid->rowCount();
    grid->addWidget(Label1, row, 0);
    grid->addWidget(chbTrust, row, 1);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName("btnCancel");
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TdlgLinkConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_defaultDatabase.empty())
        edDBName->setEditText(fromStd(m_defaultDatabase));
    // The host name, cut to 15 characters, is only the fallback: the ini values below replace it,
    // and the database text set above is kept.
    edServer->setText(QSysInfo::machineHostName().left(15));
    IniFile ini(m_iniPath);
    if (ini.load()) {
        // Each read is given the current field text as its fallback, so a key that is absent keeps
        // the host name or the default login.
        edServer->setText(
                fromStd(ini.read("Connection", "servername", edServer->text().toStdString())));
        edUID->setText(fromStd(ini.read("Connection", "userid", edUID->text().toStdString())));
    }
    edPWD->clear();
    // The trust box is hidden whenever the dialog shows, so the operator works with login and
    // password.
    chbTrust->hide();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TdlgLinkConfig::trustToggled(bool trusted)
{
    edUID->setEnabled(!trusted);
    edPWD->setEnabled(!trusted);
}

LinkSettings TdlgLinkConfig::settings() const
{
    LinkSettings s;
    s.server = edServer->text().toStdString();
    s.database = edDBName->currentText().toStdString();
    s.trusted = chbTrust->isChecked();
    // With a trusted connection the user and password keep their default values, and the field
    // contents are ignored.
    if (!s.trusted) {
        s.user = edUID->text().toStdString();
        s.password = edPWD->text().toStdString();
    }
    s.autoTranslate = true;
    return s;
}

void TdlgLinkConfig::fillDatabases()
{
    // clear() below also wipes the edit text, so what the operator typed is saved here and put
    // back afterwards.
    const QString entered = edDBName->currentText();
    try {
        WaitCursor wait;
        const std::vector<std::string> names = linkDatabases(settings());
        edDBName->clear();
        for (const std::string &name : names)
            edDBName->addItem(fromStd(name));
    } catch (const std::exception &) {
        edDBName->clear(); // a server that cannot be reached has no list to offer
    }
    edDBName->setEditText(entered);
}

void TdlgLinkConfig::testLink()
{
    try {
        WaitCursor wait;
        server::testLink(settings());
    } catch (const std::exception &) {
        QMessageBox::critical(this, QStringLiteral("提示"), QStringLiteral("数据库连接错误！"));
        return;
    }
    QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("数据库连接成功！"));
}

// Every way of closing passes through here; only an accept is tested, so Cancel, Escape and the
// close button always close the dialog.
void TdlgLinkConfig::done(int result)
{
    if (result == QDialog::Accepted) {
        try {
            WaitCursor wait;
            server::testLink(settings());
        } catch (const std::exception &e) {
            // The exception text itself is shown, unlike testLink's fixed message, so the operator
            // sees why the link failed.
            QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
            return; // stays open for the operator to put right
        }
    }
    QDialog::done(result);
}

std::optional<LinkSettings> TdlgLinkConfig::ShowLinkDialog(const std::string &iniPath,
                                                           const std::string &defaultDatabase)
{
    // The dialog lives on the stack with no parent; its settings are read after exec returns and
    // before it is destroyed.
    TdlgLinkConfig dialog(iniPath, defaultDatabase);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

} // namespace ko::server
