/*
 * Checks the frameless server address dialog: its layout and centring, how it reads the host from
 * SysConfig.ini when shown, and what OK and Cancel write to the session and the file. It also
 * covers keyboard focus, dragging and a save that fails. Table cases each make a fresh ClientHome,
 * so the config file starts in a known state. When the dialog runs modally through ShowModalForm,
 * ModalFormScript acts for the user and MessageScript records the message boxes.
 */
#include "client/session/ComputerName.h"
#include "client/session/NetCardInfo.h"
#include "client/session/SeverAdressUnit.h"
#include "client/session/SysConfig.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "tests/client/ClientHome.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace ko::client {
namespace {

QLineEdit *hostEdit(QWidget &form)
{
    return form.findChild<QLineEdit *>("EditSeverAddress");
}

QPushButton *button(QWidget &form, const char *name)
{
    return form.findChild<QPushButton *>(name);
}

// The fixture's home gives the form a client folder in tests that make none of their own.
class SeverAdressTest : public ::testing::Test
{
protected:
    test::ClientHome home;
};

TEST_F(SeverAdressTest, LooksAsDesigned)
{
    TFrmSeverAdress form;
    form.show();
    EXPECT_EQ(form.objectName(), "FrmSeverAdress");
    EXPECT_EQ(form.windowTitle(), "服务器名称或IP地址");
    EXPECT_EQ(form.size(), QSize(256, 168));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(hostEdit(form), nullptr);
    ASSERT_NE(button(form, "btnOk"), nullptr);
    ASSERT_NE(button(form, "btnCancel"), nullptr);
    EXPECT_EQ(button(form, "btnOk")->text(), "确定(&O)");
    EXPECT_EQ(button(form, "btnCancel")->text(), "取消(&C)");
    // The window is centred on the available area of its screen.
    EXPECT_EQ(form.geometry().center(), form.screen()->availableGeometry().center());
    // When KO_SCREENSHOTS names a folder, the shown form is saved there as an image.
    if (!qEnvironmentVariableIsEmpty("KO_SCREENSHOTS"))
        form.grab().save(qEnvironmentVariable("KO_SCREENSHOTS") + "/FrmSeverAdress.png");
    form.close();
}

TEST_F(SeverAdressTest, ShowingReadsTheHostByTheReadingRule)
{
    struct Case
    {
        const char *name;
        QString text; ///< empty: no file
        QString shown;
        QString fileAfter;
    };
    const QString pc = ComputerNameText();
    const std::vector<Case> cases = {
            {"no file: created with the default", "", "127.0.0.1", "[login]\nhostname=127.0.0.1\n"},
            {"hostname section before login",
             "[hostname]\nhostname=" + pc + "\n[login]\nhostname=10.0.0.1\n", pc, ""},
            {"no hostname line", "[login]\nztcode=001\n", "", ""},
            {"any letter case", "[Login]\nHOSTNAME=Srv-1\n", "Srv-1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClientHome caseHome;
        if (!c.text.isEmpty())
            caseHome.writeSysConfig(c.text);
        TFrmSeverAdress form;
        form.show();
        EXPECT_EQ(hostEdit(form)->text(), c.shown);
        // Carriage returns are removed so the check ignores the line endings written; an empty
        // fileAfter means the file must be unchanged.
        EXPECT_EQ(caseHome.sysConfigText().remove(u'\r'),
                  c.fileAfter.isEmpty() ? c.text : c.fileAfter);
        form.close();
    }
}

// OK trims spaces and tabs and stores the result in both the session Host and login/hostname, even
// when nothing remains. Cancel leaves Host as it was and writes no login hostname. The hostname
// section and ztcode are never touched.
TEST_F(SeverAdressTest, OkStoresTheTrimmedHostCancelStoresNothing)
{
    struct Case
    {
        QString typed;
        bool ok;
        QString sessionHost;
        QString fileHost;
    };
    const std::vector<Case> cases = {
            {"  192.168.1.20  ", true, "192.168.1.20", "192.168.1.20"},
            {"\tkoserver ", true, "koserver", "koserver"},
            {"   ", true, "", ""},
            {" 10.9.9.9 ", false, "before", "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        test::ClientHome caseHome;
        caseHome.writeSysConfig("[hostname]\nhostname=old\n[login]\nztcode=001\n");
        NetCardInfo().Host = "before";
        ModalFormScript script([&](QDialog &form) {
            hostEdit(form)->selectAll();
            QTest::keyClicks(hostEdit(form), c.typed);
            QTest::mouseClick(button(form, c.ok ? "btnOk" : "btnCancel"), Qt::LeftButton);
        });
        EXPECT_EQ(ShowModalForm<TFrmSeverAdress>(), c.ok);
        // Zero means the script's own click closed the dialog, not the script's automatic cancel.
        EXPECT_EQ(script.cancelled(), 0);
        EXPECT_EQ(NetCardInfo().Host, c.sessionHost);
        EXPECT_EQ(SysConfig::Read("login", "hostname"), c.ok ? c.fileHost : "");
        EXPECT_EQ(SysConfig::Read("login", "ztcode"), "001");
        EXPECT_EQ(SysConfig::Read("hostname", "hostname"), "old");
    }
}

// Return in the edit moves focus to OK without closing. Enter on the focused OK then accepts,
// storing the host that was read from the file.
TEST_F(SeverAdressTest, EnterMovesToTheNextControlAndPressesAFocusedButton)
{
    home.writeSysConfig("[login]\nhostname=srv\n");
    std::vector<QString> focusTrail;
    ModalFormScript script([&](QDialog &form) {
        // Activating the window lets the focus changes register with QApplication::focusWidget.
        QApplication::setActiveWindow(&form);
        hostEdit(form)->setFocus();
        QTest::keyClick(hostEdit(form), Qt::Key_Return);
        focusTrail.push_back(QApplication::focusWidget()->objectName());
        EXPECT_TRUE(form.isVisible()) << "Enter in the edit does not close the dialog";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    });
    EXPECT_TRUE(ShowModalForm<TFrmSeverAdress>());
    EXPECT_EQ(focusTrail, std::vector<QString>{"btnOk"});
    EXPECT_EQ(NetCardInfo().Host, "srv");
}

// Pressing, moving by (30,25) and releasing moves the window by the same step for the left and
// middle buttons; the right button leaves it in place.
TEST_F(SeverAdressTest, DraggingWithAnyButtonButTheRightMovesTheWindow)
{
    struct Case
    {
        Qt::MouseButton button;
        bool moves;
    };
    for (const Case &c :
         {Case{Qt::LeftButton, true}, Case{Qt::MiddleButton, true}, Case{Qt::RightButton, false}}) {
        TFrmSeverAdress form;
        form.show();
        const QPoint before = form.pos();
        const QPoint local(100, 20); // on the picture's title, away from the controls
        const QPoint global = form.mapToGlobal(local);
        const QPoint step(30, 25);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, c.button, c.button,
                          Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
        QMouseEvent move(QEvent::MouseMove, local + step, global + step, Qt::NoButton, c.button,
                         Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + step, global + step, c.button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &release);
        EXPECT_EQ(form.pos(), c.moves ? before + step : before) << int(c.button);
        form.close();
    }
}

// A folder named SysConfig.ini makes the save fail, so OK shows one error box and keeps the dialog
// open, and the session host stays empty after Cancel.
TEST_F(SeverAdressTest, HostThatCannotBeSavedKeepsTheDialogOpen)
{
    ASSERT_TRUE(QDir(home.path()).mkdir("SysConfig.ini"));
    MessageScript messages;
    ModalFormScript script([&](QDialog &form) {
        QTest::keyClicks(hostEdit(form), "srv");
        button(form, "btnOk")->click();
        EXPECT_TRUE(form.isVisible());
        button(form, "btnCancel")->click();
    });
    EXPECT_FALSE(ShowModalForm<TFrmSeverAdress>());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "错误");
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(NetCardInfo().Host, "");
}

} // namespace
} // namespace ko::client
