/*
 * Drives the client's start-up from end to end against a real server process that is shared by the
 * whole suite. ModalFormScript answers each modal dialog the client opens, through the Action
 * lambdas built below, and records their object names. MessageScript records the message boxes
 * that are shown. Each test gets a new ClientHome whose SysConfig.ini names host "old" and the
 * server's port, so a login only succeeds if the address dialog replaces the host. The tests check
 * return codes, the order of dialogs, session records, stdout and whether the splash window is
 * still there afterwards.
 */
#include "client/KoClientApp.h"
#include "client/customers/frmMainUnit.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/ClientHome.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace ko::client {
namespace {

// The splash is recognised by its object name "frmStart" among the top-level widgets.
bool splashVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "frmStart" && w->isVisible())
            return true;
    }
    return false;
}

bool splashExists()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "frmStart")
            return true;
    }
    return false;
}

// Types a host into the server address dialog and presses a button; notes whether the splash
// was on screen behind it.
ModalFormScript::Action addressDialog(const QString &host, const char *buttonName,
                                      bool &splashBehind)
{
    // The host and button name are captured by value and splashBehind by reference, so the
    // caller's bool must outlive the dialog script.
    return [=, &splashBehind](QDialog &form) {
        if (form.objectName() == "frmZTLogin") { // the account set: the remembered one
            QTest::mouseClick(form.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            return;
        }
        // Any other dialog is taken to be the address dialog. Whether the splash is visible is
        // noted before the host is typed.
        splashBehind = splashVisible();
        auto *edit = form.findChild<QLineEdit *>("EditSeverAddress");
        edit->clear();
        QTest::keyClicks(edit, host);
        QTest::mouseClick(form.findChild<QPushButton *>(buttonName), Qt::LeftButton);
    };
}

// Answers the address dialog as above and presses a button of the login dialog.
ModalFormScript::Action addressThenLogin(const QString &host, const char *loginButton,
                                         bool &splashBehind)
{
    const ModalFormScript::Action address = addressDialog(host, "btnOk", splashBehind);
    // The address action is copied into this lambda, so the returned action does not depend on the
    // local variable `address`.
    return [=](QDialog &form) {
        if (form.objectName() == "frmLogin")
            QTest::mouseClick(form.findChild<QPushButton *>(loginButton), Qt::LeftButton);
        else
            address(form);
    };
}

// Per-test state lives in `home`. The server and its folder are static, so they are started once
// and shared by every test in the suite.
class KoClientAppTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The server's folder is prepared before the server process is started in it.
        serverHome = new test::TempDir;
        test::ServerProcess::initFolder(serverHome->path());
        server = new test::ServerProcess(serverHome->path());
    }
    static void TearDownTestSuite()
    {
        // The server is stopped before its folder is deleted, the reverse of the order they were
        // created in.
        delete server;
        delete serverHome;
    }
    void SetUp() override
    {
        // A SysConfig is written fresh for every test, with the stale host "old" and the live
        // port.
        home.writeSysConfig(QString("[login]\nhostname=old\nport=%1\n").arg(server->port()));
    }

    static inline test::TempDir *serverHome = nullptr;
    static inline test::ServerProcess *server = nullptr;
    test::ClientHome home;
};

TEST_F(KoClientAppTest, StartUpLogsInAfterTheAddressDialog)
{
    bool splashBehind = false;
    MessageScript messages;
    // The host has blanks around it, and the login is still expected to succeed with it.
    ModalFormScript dialogs(addressThenLogin(" 127.0.0.1 ", "btnOk", splashBehind));
    KoClientApp app(0);
    // The main window runs until it is closed; the closing question is answered Yes.
    QString mainCaption;
    QTimer closer;
    // Every 50 ms the timer checks for a visible main window. The first time it finds one, it
    // records the caption and closes the window, which ends app.run().
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *main = app.mainWindow(); main && main->isVisible()) {
            mainCaption = main->windowTitle();
            main->close();
        }
    });
    closer.start(50);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(mainCaption, QString("Korin客户管理软件") + "V1.0.0");
    EXPECT_EQ(NetCardInfo().AppTitle, "Korin客户管理软件");
    EXPECT_EQ(messages.texts(), std::vector<QString>{"确实要退出系统吗？"});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "KoClient: logged in as SYS\n");
    EXPECT_FALSE(app.connection().isConnected()) << "closing the main window disconnects";
    // The expected order of dialogs is: server address, then account set, then login.
    EXPECT_EQ(dialogs.shown(), (std::vector<QString>{"FrmSeverAdress", "frmZTLogin", "frmLogin"}));
    EXPECT_EQ(NetCardInfo().CurrentAccountNo, "001") << "the default account set";
    EXPECT_EQ(app.global().UserCode, "SYS");
    EXPECT_TRUE(splashBehind);
    EXPECT_FALSE(splashExists()) << "the splash is destroyed when start-up ends";
}

TEST_F(KoClientAppTest, StartUpEndsSilentlyWhenTheAddressDialogIsCancelled)
{
    bool splashBehind = false;
    MessageScript messages;
    // Cancelling the address dialog is expected to end start-up with 1 and no message at all.
    ModalFormScript dialogs(addressDialog("127.0.0.1", "btnCancel", splashBehind));
    KoClientApp app(0);
    EXPECT_EQ(app.run(), 1);
    EXPECT_FALSE(app.connection().isConnected());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(splashExists());
}

TEST_F(KoClientAppTest, StartUpEndsSilentlyWithoutALogin)
{
    struct Case
    {
        QString ztcode;
        std::vector<QString> dialogs;
        QString chosen;
    };
    // A remembered set that is not in the list leaves the first one chosen.
    const Case cases[] = {
            {"001", {"FrmSeverAdress", "frmZTLogin", "frmLogin"}, "001"},
            {"../x", {"FrmSeverAdress", "frmZTLogin", "frmLogin"}, "001"},
    };
    // Each case overwrites SysConfig with a remembered ztcode, then builds fresh scripts and a
    // fresh app, so no state from the previous case carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ztcode.toStdString());
        home.writeSysConfig(QString("[login]\nhostname=old\nport=%1\nztcode=%2\n")
                                    .arg(server->port())
                                    .arg(c.ztcode));
        bool splashBehind = false;
        MessageScript messages;
        // The address is confirmed, but the login dialog is cancelled.
        ModalFormScript dialogs(addressThenLogin("127.0.0.1", "btnCancel", splashBehind));
        KoClientApp app(0);
        EXPECT_EQ(app.run(), 1);
        EXPECT_EQ(dialogs.shown(), c.dialogs);
        EXPECT_EQ(NetCardInfo().CurrentAccountNo, c.chosen);
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_TRUE(app.global().UserCode.isEmpty());
    }
}

TEST_F(KoClientAppTest, StartUpEndsAfterTheConnectionMessage)
{
    bool splashBehind = false;
    MessageScript messages;
    // An empty host is confirmed. Start-up is then expected to end with the message about the
    // server not being found.
    ModalFormScript dialogs(addressDialog("", "btnOk", splashBehind));
    KoClientApp app(0);
    // start() is called instead of run(), so only the start-up phase runs and its Outcome can be
    // checked.
    EXPECT_EQ(app.start(), KoClientApp::Outcome::Ended);
    EXPECT_FALSE(app.connection().isConnected());
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{
                      "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！"});
}

TEST_F(KoClientAppTest, SplashStaysForItsDelayBeforeTheAddressDialog)
{
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    // The dialog is rejected the moment it appears; the time it appeared is stored. shownAfter
    // stays at -1 if no dialog is ever shown, and then the check below fails.
    ModalFormScript dialogs([&](QDialog &form) {
        shownAfter = clock.elapsed();
        form.reject();
    });
    KoClientApp app(300);
    // The clock starts after the app is constructed, so only the time start() takes is measured.
    clock.start();
    EXPECT_EQ(app.start(), KoClientApp::Outcome::Ended);
    EXPECT_GE(shownAfter, 300);
}

TEST(KoClientAppSplashDelayTest, DelayComesFromTheEnvironment)
{
    struct Case
    {
        const char *value; ///< nullptr: unset
        int expected;
    };
    // Unset, non-numeric and negative values all fall back to 2500 ms. "0" turns the splash delay
    // off.
    for (const Case &c : {Case{nullptr, 2500}, Case{"0", 0}, Case{"150", 150}, Case{"abc", 2500},
                          Case{"-5", 2500}}) {
        if (c.value)
            qputenv(KoClientApp::SplashVariable, c.value);
        else
            qunsetenv(KoClientApp::SplashVariable);
        EXPECT_EQ(KoClientApp().splashMs(), c.expected) << (c.value ? c.value : "unset");
        // A delay passed to the constructor wins over whatever the environment variable holds.
        EXPECT_EQ(KoClientApp(40).splashMs(), 40);
    }
    // The variable is cleared again so that later tests see the default.
    qunsetenv(KoClientApp::SplashVariable);
}

// The program itself refuses options it does not know.
TEST(KoClientProgramTest, UnknownOptionPrintsTheUsage)
{
    // "-platform offscreen" lets the binary run without a display, so the only failure left is the
    // unknown option.
    const test::ProgramResult r
            = test::runProgram(KO_CLIENT_BINARY, {"-platform", "offscreen", "--bogus"});
    // Exit status 2 is expected, together with the usage text on stderr.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: KoClient"), std::string::npos) << r.err;
}

} // namespace
} // namespace ko::client
