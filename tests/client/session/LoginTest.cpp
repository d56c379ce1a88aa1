/*
 * Drives the login dialog and the password dialog against a running server, typing into the real
 * widgets by object name and reading back messages, focus, session fields and stored rows.
 * ModalFormScript supplies the actions a modal dialog runs while it is open, and MessageScript
 * records each message box instead of showing it, so both must exist before the dialog executes.
 * SetUp adds two users beside SYS, so that user lists and quoting in SQL are exercised.
 */
#include "client/session/Login.h"
#include "client/session/Password.h"
#include "client/session/SysConfig.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "tests/client/session/LoginTestBase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest/QTest>

#include <optional>

using namespace ko;
using namespace ko::client;

namespace {

// Returns the first cell of the first row, or an empty string when the query returned no rows.
QString firstText(const transport::ResultSet &rs)
{
    return rs.rows.empty() ? QString() : QString::fromStdString(rs.rows[0][0].toText());
}

class LoginTest : public test::LoginTestBase
{
protected:
    // The doubled quotes are SQL escapes, so user 3 is stored with the code O'Neil and the
    // password x'y.
    void SetUp() override
    {
        LoginTestBase::SetUp();
        exec("insert into AppUser(ID,uCode,uName,uPassword,gID,gName) "
             "values(2,'ZHANG','张三','Abc','(1)','系统管理组')");
        exec("insert into AppUser(ID,uCode,uName,uPassword,gID,gName) "
             "values(3,'O''Neil','欧尼尔','x''y','(1)','系统管理组')");
    }

    /// Creates the dialog as start-up does, types code and password (unset: leaves the box as
    /// it is) and presses OK; a dialog left open is cancelled by the script.
    bool attempt(const std::optional<QString> &code, const QString &password,
                 QString *focusAfter = nullptr)
    {
        // Both are expected to succeed for the fixture's account set before the dialog runs.
        TfrmLogin login;
        EXPECT_TRUE(login.Ready());
        EXPECT_TRUE(login.PrepareShow());
        ModalFormScript script([&](QDialog &form) {
            auto *cb = form.findChild<QComboBox *>("cbCode");
            // Clearing the edit text first makes the typed code replace the remembered one instead
            // of being appended to it.
            if (code) {
                cb->setEditText(QString());
                QTest::keyClicks(cb->lineEdit(), *code);
            }
            QTest::keyClicks(form.findChild<QLineEdit *>("edtPassword"), password);
            QTest::mouseClick(form.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            // Focus is read after OK, so a refused login shows which field the dialog moved to.
            // The null check covers a dialog with no focused widget.
            if (focusAfter && form.focusWidget())
                *focusAfter = form.focusWidget()->objectName();
        });
        return ExecModalForm(login);
    }
};

// Codes match regardless of letter case and the session takes the stored spelling, so sys logs in
// as SYS and o'neil as O'Neil. Passwords must match exactly: abc against Abc fails, and so does a
// trailing space. A failure shows one error box and focuses the field at fault. A code made of a
// quote and SQL text is rejected as unknown.
TEST_F(LoginTest, CodeAndPasswordAreCheckedAgainstTheUsers)
{
    struct Case
    {
        QString code, password;
        bool loggedIn;
        QString message, focus, userCode, userId;
    };
    const QString badCode = "无效的用户代码,请重新输入!";
    const QString badPassword = "无效的密码, 请重新输入!";
    const Case cases[] = {
            {"SYS", "", true, {}, {}, "SYS", "1"},
            {"sys", "", true, {}, {}, "SYS", "1"},
            {"ZHANG", "Abc", true, {}, {}, "ZHANG", "2"},
            {"zhang", "abc", false, badPassword, "edtPassword", {}, {}},
            {"ZHANG", "Abc ", false, badPassword, "edtPassword", {}, {}},
            {"NOBODY", "", false, badCode, "cbCode", {}, {}},
            {"' or 1=1", "", false, badCode, "cbCode", {}, {}},
            {"o'neil", "x'y", true, {}, {}, "O'Neil", "3"},
    };
    // Read once so that the rights' company name can be compared in each successful case.
    const QString company = firstText(query("select fCompanyName from CompanyInfo"));
    for (const Case &c : cases) {
        SCOPED_TRACE((c.code + "/" + c.password).toStdString());
        // A fresh session for each case keeps fields from an earlier login from satisfying this
        // one.
        m_global = std::make_unique<TGlobal>();
        MessageScript messages;
        QString focus;
        EXPECT_EQ(attempt(c.code, c.password, &focus), c.loggedIn);
        if (c.loggedIn) {
            EXPECT_TRUE(messages.shown().empty());
            EXPECT_EQ(m_global->UserCode, c.userCode);
            EXPECT_EQ(m_global->UserIDText, c.userId);
            EXPECT_EQ(m_global->UserID, c.userId.toInt());
            // On success the session holds the password as typed, which equals the stored one.
            EXPECT_EQ(m_global->UserPassword, c.password);
            EXPECT_EQ(m_global->UserGroups, "(1)");
            EXPECT_EQ(m_global->SystemFunctionRight().UserCode, c.userCode);
            EXPECT_EQ(m_global->SystemFunctionRight().UserID, c.userId);
            EXPECT_EQ(m_global->SystemFunctionRight().CompanyName, company);
        } else {
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text, c.message);
            EXPECT_EQ(messages.shown()[0].caption, "系统登录");
            EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
            EXPECT_EQ(focus, c.focus);
            EXPECT_TRUE(m_global->UserCode.isEmpty());
        }
        // After every attempt, successful or not, the AppUser data set must be closed again.
        EXPECT_FALSE(m_data->dataSet("AppUser").isOpen());
    }
}

// The rights take their company name, audit count and data-rights switch from CompanyInfo at
// login, so the update made beforehand shows in them.
TEST_F(LoginTest, CompanyValuesComeFromCompanyInfo)
{
    exec("update CompanyInfo set fCompanyName='测试公司', fAuditNum=3, fBoolean2=True");
    MessageScript messages;
    ASSERT_TRUE(attempt(QString("SYS"), ""));
    const TSystemFunctionRight &rights = m_global->SystemFunctionRight();
    EXPECT_EQ(rights.CompanyName, "测试公司");
    EXPECT_EQ(rights.AuditNum, 3);
    EXPECT_TRUE(rights.DataRightsOn);
}

// The code in the box is written to login/user even when the dialog is cancelled. With no file the
// box shows SYS, and with user=ZHANG it shows ZHANG; typing someone and cancelling stores someone.
TEST_F(LoginTest, TheLastUserCodeIsRememberedEvenWhenCancelled)
{
    struct Case
    {
        QString ini;                 ///< SysConfig.ini before
        std::optional<QString> type; ///< typed into the box; unset: left alone
        QString shown, remembered;
    };
    const Case cases[] = {
            {"", std::nullopt, "SYS", "SYS"},
            {"[login]\nuser=ZHANG\n", std::nullopt, "ZHANG", "ZHANG"},
            {"[login]\nuser=ZHANG\n", QString("someone"), "ZHANG", "someone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        m_home->writeSysConfig(c.ini);
        TfrmLogin login;
        ASSERT_TRUE(login.PrepareShow());
        auto *cb = login.findChild<QComboBox *>("cbCode");
        EXPECT_EQ(cb->currentText(), c.shown);
        // OK is enabled while the box holds a code and disabled once the box is emptied.
        EXPECT_TRUE(login.findChild<QPushButton *>("btnOk")->isEnabled());
        ModalFormScript script([&](QDialog &form) {
            if (c.type) {
                cb->setEditText(QString());
                EXPECT_FALSE(form.findChild<QPushButton *>("btnOk")->isEnabled());
                QTest::keyClicks(cb->lineEdit(), *c.type);
            }
            QTest::mouseClick(form.findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        });
        EXPECT_FALSE(ExecModalForm(login));
        EXPECT_EQ(SysConfig::Read("login", "user"), c.remembered);
    }
}

// Return in the code box moves focus to the password, and Return there moves it to OK without
// pressing it, so the dialog stays open until the script cancels it.
TEST_F(LoginTest, EnterMovesToTheNextControl)
{
    TfrmLogin login;
    ASSERT_TRUE(login.PrepareShow());
    QString afterCode, afterPassword;
    ModalFormScript script([&](QDialog &form) {
        auto *cb = form.findChild<QComboBox *>("cbCode");
        cb->setFocus();
        QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
        afterCode = form.focusWidget()->objectName();
        QTest::keyClick(form.findChild<QLineEdit *>("edtPassword"), Qt::Key_Return);
        afterPassword = form.focusWidget()->objectName();
    });
    MessageScript messages;
    EXPECT_FALSE(ExecModalForm(login)) << "Enter alone never logs in";
    EXPECT_EQ(afterCode, "edtPassword");
    EXPECT_EQ(afterPassword, "btnOk");
}

// The combo box's model carries the user name in a second column, and the three users appear in
// the order of their IDs 1, 2 and 3.
TEST_F(LoginTest, UsersAreListedWithCodeAndName)
{
    TfrmLogin login;
    auto *cb = login.findChild<QComboBox *>("cbCode");
    QStringList codes;
    for (int i = 0; i < cb->count(); ++i)
        codes << cb->itemText(i) + "=" + cb->model()->index(i, 1).data().toString();
    EXPECT_EQ(codes, QStringList({"SYS=系统管理员", "ZHANG=张三", "O'Neil=欧尼尔"}));
}

// An account number the server refuses makes the dialog unusable from construction: Ready is
// false, the code, password and OK controls are disabled, and no message is shown.
TEST_F(LoginTest, AnAccountSetTheServerRefusesEndsBeforeTheDialog)
{
    NetCardInfo().CurrentAccountNo = "../elsewhere";
    MessageScript messages;
    TfrmLogin login;
    EXPECT_FALSE(login.Ready());
    EXPECT_FALSE(login.findChild<QComboBox *>("cbCode")->isEnabled());
    EXPECT_FALSE(login.findChild<QLineEdit *>("edtPassword")->isEnabled());
    EXPECT_FALSE(login.findChild<QPushButton *>("btnOk")->isEnabled());
    EXPECT_TRUE(messages.shown().empty());
}

// An account set with no database still gives a ready dialog but reports the database error once
// at creation. Each OK press then repeats that same error, so two clicks leave three boxes.
TEST_F(LoginTest, AMissingAccountDatabaseFailsEveryAttemptWithItsError)
{
    NetCardInfo().CurrentAccountNo = "777";
    MessageScript messages;
    TfrmLogin login;
    EXPECT_TRUE(login.Ready());
    ASSERT_EQ(messages.shown().size(), 1u) << "the database error at creation";
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
    ASSERT_TRUE(login.PrepareShow());
    ModalFormScript script([](QDialog &form) {
        auto *ok = form.findChild<QPushButton *>("btnOk");
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_FALSE(ExecModalForm(login));
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown()[2].text, messages.shown()[0].text);
}

// Each column's header section must be at least as wide as its widest text in the view's font, and
// the view at least as wide as both sections, so neither codes nor names are cut off.
TEST_F(LoginTest, UserListDropsDownWideEnoughForBothColumns)
{
    TfrmLogin login;
    auto *cb = login.findChild<QComboBox *>("cbCode");
    auto *view = qobject_cast<QTreeView *>(cb->view());
    ASSERT_NE(view, nullptr);
    const QFontMetrics metrics(view->font());
    for (int column : {0, 1}) {
        int widest = 0;
        for (int row = 0; row < cb->model()->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(
                                              cb->model()->index(row, column).data().toString()));
        EXPECT_GE(view->header()->sectionSize(column), widest) << column;
    }
    EXPECT_GE(view->minimumWidth(),
              view->header()->sectionSize(0) + view->header()->sectionSize(1));
}

// The first run in a folder makes the working folders and runs the demonstration data once.
TEST_F(LoginTest, DemonstrationDataRunsOnceAtTheFirstRun)
{
    const QString demo = m_home->path() + TfrmLogin::DemoFile;
    // An ASSERT inside a lambda returns only from the lambda, so a failed open skips the write but
    // the test goes on.
    auto writeDemo = [&](const QByteArray &text) {
        QFile f(demo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The lines mix CRLF and LF and include a blank line and a line that is not SQL. The results
    // show these neither stop the later statements nor raise a message, and the doubled quote is
    // stored as O'Brien组.
    writeDemo("insert into BM(ID,ParentCode,MC) values(50,1,'演示部门')\r\n"
              "\n"
              "this is no statement\n"
              "insert into BM(ID,ParentCode,MC) values(51,50,'O''Brien组')\n"
              "insert into AppUser(ID,uCode,uName,uPassword,gID,gName) "
              "values(9,'tanghb','唐海兵','123456','(1)','系统管理组')\n");
    MessageScript messages;
    {
        // The demonstration's users are offered and accepted at this very login.
        TfrmLogin login;
        EXPECT_TRUE(login.PrepareShow());
        auto *cb = login.findChild<QComboBox *>("cbCode");
        EXPECT_GE(cb->findText("tanghb"), 0);
        ModalFormScript script([&](QDialog &form) {
            cb->setEditText(QString());
            QTest::keyClicks(cb->lineEdit(), "tanghb");
            QTest::keyClicks(form.findChild<QLineEdit *>("edtPassword"), "123456");
            QTest::mouseClick(form.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        });
        EXPECT_TRUE(ExecModalForm(login));
    }
    EXPECT_TRUE(messages.shown().empty());
    // The first run creates the System and Reports folders and deletes the demonstration file
    // after running it.
    EXPECT_TRUE(QDir(m_home->path() + "System").exists());
    EXPECT_TRUE(QDir(m_home->path() + "Reports").exists());
    EXPECT_FALSE(QFile::exists(demo));
    const auto rows = query("select MC from BM where ID in (50,51) order by ID");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[1][0].toText(), "O'Brien组");

    // A second file written after the first run is ignored: it stays on disk and its row is never
    // inserted.
    writeDemo("insert into BM(ID,ParentCode,MC) values(52,1,'第二次')\n");
    {
        TfrmLogin login;
        EXPECT_TRUE(login.PrepareShow());
    }
    EXPECT_TRUE(QFile::exists(demo)) << "a second run does not look at the file";
    EXPECT_TRUE(query("select MC from BM where ID=52").rows.empty());
}

// When the demonstration file cannot be opened, PrepareShow returns false after exactly one error
// message.
TEST_F(LoginTest, UnreadableDemonstrationDataEndsWithItsMessage)
{
    // A folder of that name cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(m_home->path() + TfrmLogin::DemoFile));
    MessageScript messages;
    TfrmLogin login;
    EXPECT_FALSE(login.PrepareShow());
    EXPECT_EQ(messages.texts(), std::vector<QString>{"加载演示数据失败！"});
}

// Reuses attempt and the extra users so that a password can be changed for a logged-in user.
class PasswordTest : public LoginTest
{
protected:
    /// Fills the three edits and presses OK; true when the window closed with OK.
    bool change(const QString &oldPassword, const QString &newPassword, const QString &check)
    {
        ModalFormScript script([&](QDialog &form) {
            QTest::keyClicks(form.findChild<QLineEdit *>("edtOldPassword"), oldPassword);
            QTest::keyClicks(form.findChild<QLineEdit *>("edtNewPassword"), newPassword);
            QTest::keyClicks(form.findChild<QLineEdit *>("edtCheckPassword"), check);
            QTest::mouseClick(form.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        });
        // ShowModalForm creates the password dialog itself and returns true when it closed
        // accepted.
        return ShowModalForm<TfrmSysPassword>();
    }
    QString storedPassword(int id)
    {
        // The ID is appended as a number, so no quoting is needed.
        return firstText(query("select uPassword from AppUser where ID=" + std::to_string(id)));
    }
};

// The cases run in order on user ZHANG, each starting from the password the last accepted case
// left. A wrong old password or a mismatched check warns and changes nothing. A new password with
// a quote is stored, and so is an empty one. The stored row, the session and the rights must agree
// after every case.
TEST_F(PasswordTest, EachCheckHasItsMessage)
{
    struct Case
    {
        QString oldPassword, newPassword, check;
        bool changed;
        QString message;
        MessageIcon icon;
    };
    const Case cases[] = {
            {"abc", "new", "new", false, "原口令输入错误，不能成功修改！", MessageIcon::Warning},
            {"Abc", "new", "New", false, "口令核对错误，不能成功修改！", MessageIcon::Warning},
            {"Abc", "n'w", "n'w", true, "口令已成功修改，请紧记！", MessageIcon::Information},
            {"n'w", "", "", true, "口令已成功修改，请紧记！", MessageIcon::Information},
    };
    ASSERT_TRUE(attempt(QString("ZHANG"), "Abc"));
    QString expected = "Abc";
    for (const Case &c : cases) {
        SCOPED_TRACE((c.oldPassword + ">" + c.newPassword).toStdString());
        MessageScript messages;
        EXPECT_EQ(change(c.oldPassword, c.newPassword, c.check), c.changed);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].caption, "更改密码");
        EXPECT_EQ(messages.shown()[0].icon, c.icon);
        if (c.changed)
            expected = c.newPassword;
        EXPECT_EQ(storedPassword(2), expected);
        EXPECT_EQ(m_global->UserPassword, expected);
        EXPECT_EQ(m_global->SystemFunctionRight().UserPassword, expected);
    }
    // Rows of the other users keep their passwords throughout.
    EXPECT_EQ(storedPassword(1), "") << "other users keep theirs";
    EXPECT_EQ(storedPassword(3), "x'y");
}

// Changing O'Neil's password touches only row 3, so the quote in the code is matched exactly and
// not widened to other users.
TEST_F(PasswordTest, AQuotedUserCodeChangesOnlyThatUser)
{
    ASSERT_TRUE(attempt(QString("O'Neil"), "x'y"));
    MessageScript messages;
    EXPECT_TRUE(change("x'y", "q", "q"));
    EXPECT_EQ(storedPassword(3), "q");
    EXPECT_EQ(storedPassword(2), "Abc");
}

// With the user row gone the update changes nothing, so the dialog must not report success and the
// session keeps the old password.
TEST_F(PasswordTest, AUserDeletedMeanwhileIsNotReportedAsChanged)
{
    ASSERT_TRUE(attempt(QString("ZHANG"), "Abc"));
    exec("delete from AppUser where ID=2");
    MessageScript messages;
    EXPECT_FALSE(change("Abc", "new", "new"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text, "口令已成功修改，请紧记！");
    EXPECT_EQ(m_global->UserPassword, "Abc");
}

} // namespace
