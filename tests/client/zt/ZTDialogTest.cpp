/*
 * Drives the account-set dialogs against a real server set up by ZTTestBase: the selection dialog
 * TfrmZTLogin, the management dialog TfrmZTManager, and the new and rename forms they open. Each
 * test installs a ModalFormScript whose callback, usually built by byName, acts on dialogs by
 * object name: it clicks buttons, types into edits and triggers menu actions. MessageScript
 * captures message boxes and supplies answers. Results are checked in the system database through
 * systemRows, in the server data folder on disk, in NetCardInfo's current account and in
 * SysConfig.ini.
 */
#include "client/data/ClientDataSet.h"
#include "client/session/NetCardInfo.h"
#include "client/session/ZTAccounts.h"
#include "client/session/ZTLogin.h"
#include "client/session/ZTManager.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "tests/client/zt/ZTTestBase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>

#include <functional>
#include <map>

using namespace ko;
using namespace ko::client;

namespace {

// Sends a real mouse click so that the button's own signal handling runs; a failed ASSERT returns
// only from this helper, not from the calling callback.
void click(QDialog &form, const char *button)
{
    auto *b = form.findChild<QPushButton *>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Focuses the edit and sends one key click per character, so the text is appended to whatever the
// edit already holds.
void type(QDialog &form, const char *edit, const QString &text)
{
    auto *e = form.findChild<QLineEdit *>(edit);
    ASSERT_NE(e, nullptr) << edit;
    e->setFocus();
    QTest::keyClicks(e, text);
}

void trigger(QDialog &form, const char *action)
{
    auto *a = form.findChild<QAction *>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

/// Acts in each window by its object name; a window without an action is left to be cancelled.
ModalFormScript::Action byName(std::map<QString, std::function<void(QDialog &)>> actions)
{
    // The map is captured by value, so the returned callback stays valid after byName returns.
    return [actions](QDialog &form) {
        const auto it = actions.find(form.objectName());
        if (it != actions.end())
            it->second(form);
    };
}

class ZTDialogTest : public test::ZTTestBase
{
protected:
    void SetUp() override
    {
        ZTTestBase::SetUp();
        // 'ABC' in capitals lets the selection test show that a remembered "abc" picks it; '002'
        // is the set that other tests delete and rename.
        execSystem("insert into Act_KOSys(CompanyCode,AccountNo,AccountName,CompanyName) "
                   "values('x','ABC','Letters','L')");
        execSystem("insert into Act_KOSys(CompanyCode,AccountNo,AccountName,CompanyName) "
                   "values('x','002','Second','S')");
        // Later tests treat "001" as the set in use unless they change it.
        NetCardInfo().CurrentAccountNo = "001";
    }

    std::vector<std::string> accounts() const
    {
        // Ordered by AccountNo so that before-and-after comparisons do not depend on row order.
        return systemRows("select AccountNo, AccountName from Act_KOSys order by AccountNo");
    }

    /// Opens the management dialog and runs `inside` on it.
    void manage(std::map<QString, std::function<void(QDialog &)>> actions)
    {
        TfrmZTManager manager;
        // The script is active only for this ExecModalForm call, which blocks until the dialog
        // closes; the script is destroyed before the manager.
        ModalFormScript script(byName(std::move(actions)));
        ExecModalForm(manager);
    }
};

TEST_F(ZTDialogTest, ChoosingASetMakesItTheSessionsAndRemembersIt)
{
    struct Case
    {
        QString remembered, chosenNo, chosenName;
    };
    // The first row of an unordered query is the expected fallback choice; its AccountNo is the
    // text before the first "|", for example "001" from "001|…".
    const std::string first = systemRows("select AccountNo, AccountName from Act_KOSys")[0];
    const QString firstNo = QString::fromStdString(first.substr(0, first.find('|')));
    // A known code is chosen as is; "abc" selects "ABC", so the match ignores case and the row's
    // spelling is what gets stored; an unknown or empty code falls back to the first row, whose
    // name is not checked.
    const Case cases[] = {
            {"002", "002", "Second"},
            {"abc", "ABC", "Letters"},
            {"gone", firstNo, {}},
            {"", firstNo, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remembered.toStdString());
        // Rewritten for each case so the remembered ztcode comes only from this case.
        writeSysConfig("ztcode=" + c.remembered + "\n");
        // Cleared so that the asserted account number can only come from this choice.
        NetCardInfo().CurrentAccountNo.clear();
        MessageScript messages;
        TfrmZTLogin choose;
        ASSERT_TRUE(choose.Connected());
        EXPECT_EQ(choose.windowTitle(), QString("Korin客户管理软件V1.0.0"));
        ModalFormScript script(byName({{"frmZTLogin", [](QDialog &f) { click(f, "btnOk"); }}}));
        EXPECT_TRUE(ExecModalForm(choose));
        // OK with no newer version published does not start an update.
        EXPECT_FALSE(choose.UpdateStarted());
        EXPECT_EQ(NetCardInfo().CurrentAccountNo, c.chosenNo);
        if (!c.chosenName.isEmpty()) {
            EXPECT_EQ(NetCardInfo().CurrentAccountName, c.chosenName);
        }
        // The chosen code, in the row's spelling, is written back as ztcode.
        EXPECT_EQ(sysConfigValue("ztcode"), c.chosenNo);
        EXPECT_TRUE(messages.shown().empty());
    }
}

TEST_F(ZTDialogTest, EnterOnTheFocusedOkChoosesTheSet)
{
    writeSysConfig("ztcode=002\n");
    TfrmZTLogin choose;
    ModalFormScript script(byName({{"frmZTLogin", [](QDialog &f) {
                                        auto *ok = f.findChild<QPushButton *>("btnOk");
                                        ok->setFocus();
                                        // Return on a focused OK button must choose the set just
                                        // as a click does.
                                        QTest::keyClick(ok, Qt::Key_Return);
                                    }}}));
    EXPECT_TRUE(ExecModalForm(choose));
    EXPECT_EQ(NetCardInfo().CurrentAccountNo, "002");
}

TEST_F(ZTDialogTest, DialogsAreFixedCentredAndOfferNoMinimiseOrMaximise)
{
    std::vector<QString> seen;
    // Applied to every scripted dialog: no minimise or maximise hints, fixed size because minimum
    // equals maximum, and centred on the available screen area within 8 pixels of Manhattan
    // distance.
    auto check = [&](QDialog &f) {
        seen.push_back(f.objectName());
        SCOPED_TRACE(f.objectName().toStdString());
        const Qt::WindowFlags flags = f.windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(f.minimumSize(), f.maximumSize());
        const QPoint centre = f.screen()->availableGeometry().center();
        // Within the window frame's margins of the screen's centre.
        EXPECT_LE((f.geometry().center() - centre).manhattanLength(), 8);
    };
    // From the manager, New and Rename each open a modal form; check does not close those forms,
    // so the script cancels them, and the order in seen proves both were shown.
    manage({{"frmZTManager",
             [&](QDialog &f) {
                 check(f);
                 trigger(f, "mnuNew");
                 trigger(f, "mnuRename");
             }},
            {"NewZTFrm", check},
            {"EditZTFrm", check}});
    EXPECT_EQ(seen, (std::vector<QString>{"frmZTManager", "NewZTFrm", "EditZTFrm"}));
    TfrmZTLogin choose;
    // check becomes the action for every window, including the selection dialog.
    ModalFormScript script(check);
    ExecModalForm(choose);
    EXPECT_EQ(seen.back(), "frmZTLogin");
}

TEST_F(ZTDialogTest, WithoutAServerTheDialogIsNotConnected)
{
    writeSysConfig();
    QFile::remove(clientHome() + "SysConfig.ini");
    writeSysConfig();
    // The server is stopped before the dialog is made, so its construction cannot connect: OK is
    // disabled and exactly one message is shown.
    m_server->stop();
    MessageScript messages;
    TfrmZTLogin choose;
    EXPECT_FALSE(choose.Connected());
    EXPECT_FALSE(choose.findChild<QPushButton *>("btnOk")->isEnabled());
    EXPECT_EQ(messages.texts().size(), 1u);
}

TEST_F(ZTDialogTest, NewSetGetsItsFolderFromTheTemplateAndItsRow)
{
    MessageScript messages;
    // No edits are needed for the company code: the row must carry AccountCompanyCode, and the
    // set's folder gets a byte-identical copy of the template KoData.mdb.
    manage({{"frmZTManager", [](QDialog &f) { trigger(f, "mnuNew"); }},
            {"NewZTFrm", [](QDialog &f) {
                 type(f, "edtAccountNo", "007");
                 type(f, "edtAccountName", "Seventh");
                 type(f, "edtCompanyName", "Co");
                 click(f, "btnCreate");
             }}});
    EXPECT_EQ(messages.texts(), std::vector<QString>{});
    EXPECT_EQ(systemRows("select CompanyCode, AccountName, CompanyName from Act_KOSys "
                         "where AccountNo='007'"),
              std::vector<std::string>{std::string(AccountCompanyCode) + "|Seventh|Co"});
    QFile made(serverData() + "007/KoData.mdb");
    QFile templ(serverData() + "KoData.mdb");
    ASSERT_TRUE(made.open(QIODevice::ReadOnly) && templ.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), templ.readAll());
    // The server opens the new set from that folder.
    const Value opened = m_check->invoke("ConnectAct",
                                         {Value(0), Value(""), Value("007"), Value(""), Value("")});
    EXPECT_EQ(opened.toInt(), 0);
    const std::string count = "select count(*) from KH";
    EXPECT_NO_THROW(m_check->fetchAll("pTmp", &count));
}

TEST_F(ZTDialogTest, NewSetRefusals)
{
    struct Case
    {
        QString no, name, message;
    };
    // An empty code, an empty name, a code with a path separator and a duplicate code each yield
    // exactly their message and leave the rows unchanged.
    const Case cases[] = {
            {"", "Name", "帐套代码不能为空"},
            {"008", "", "帐套名称不能为空"},
            {"../x", "Escape",
             "新建帐套出错！\n帐套代码只能由字母、数字、“-”或“_”组成，最长50个字符"},
            {"002", "Twice", "新建帐套出错！\n帐套代码“002”已存在"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        const auto before = accounts();
        MessageScript messages;
        manage({{"frmZTManager", [](QDialog &f) { trigger(f, "mnuNew"); }},
                {"NewZTFrm", [&](QDialog &f) {
                     type(f, "edtAccountNo", c.no);
                     type(f, "edtAccountName", c.name);
                     click(f, "btnCreate");
                 }}});
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.message});
        EXPECT_EQ(accounts(), before);
        // A refused case creates no folder anywhere, including Server/x and root/x, which "../x"
        // could have reached.
        EXPECT_FALSE(QDir(serverData() + "008").exists());
        EXPECT_FALSE(QDir(root() + "Server/x").exists());
        EXPECT_FALSE(QDir(root() + "x").exists());
    }
}

TEST_F(ZTDialogTest, NewSetKeepsADatabaseAlreadyInItsFolder)
{
    // A KoData.mdb already in the target folder must survive creation unchanged, and creation
    // still succeeds without any message.
    QDir().mkpath(serverData() + "009");
    QFile kept(serverData() + "009/KoData.mdb");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    MessageScript messages;
    manage({{"frmZTManager", [](QDialog &f) { trigger(f, "mnuNew"); }},
            {"NewZTFrm", [](QDialog &f) {
                 type(f, "edtAccountNo", "009");
                 type(f, "edtAccountName", "Ninth");
                 click(f, "btnCreate");
             }}});
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_EQ(systemRows("select AccountName from Act_KOSys where AccountNo='009'"),
              std::vector<std::string>{"Ninth"});
}

TEST_F(ZTDialogTest, DeleteAsksAndRemovesFolderAndRow)
{
    struct Case
    {
        QString current;
        bool folderExists;
        MessageAnswer answer;
        std::vector<QString> messages;
        QString caption;
        bool deleted;
    };
    const QString question = "真的要删除<Second>帐套吗？";
    // Deleting the set in use is refused under the error caption; cancelling the question keeps
    // the set; confirming removes row and folder, also when the folder is already missing.
    const Case cases[] = {
            {"002", true, MessageAnswer::Ok, {"删除帐套出错，帐套正在使用！"}, "错误", false},
            {"001", true, MessageAnswer::Cancel, {question}, "提醒", false},
            {"001", true, MessageAnswer::Ok, {question}, "提醒", true},
            {"001", false, MessageAnswer::Ok, {question}, "提醒", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current.toStdString() + (c.folderExists ? " folder" : " no folder"));
        // Row and folder are rebuilt for each case because an earlier case may have deleted them.
        execSystem("delete from Act_KOSys where AccountNo='002'");
        execSystem("insert into Act_KOSys(CompanyCode,AccountNo,AccountName,CompanyName) "
                   "values('x','002','Second','S')");
        QDir(serverData() + "002").removeRecursively();
        if (c.folderExists) {
            QDir().mkpath(serverData() + "002");
            QFile f(serverData() + "002/KoData.mdb");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        NetCardInfo().CurrentAccountNo = c.current;
        MessageScript messages;
        // The answer to the confirmation question; it is never asked in the in-use case.
        messages.answer(c.answer);
        manage({{"frmZTManager", [](QDialog &f) {
                     // Delete acts on the list's current row, so the dataset is first positioned
                     // on '002'.
                     auto &ds = static_cast<TfrmZTManager &>(f).accounts();
                     ASSERT_TRUE(ds.locate("AccountNo", {Value("002")}));
                     trigger(f, "mnuDelete");
                 }}});
        EXPECT_EQ(messages.texts(), c.messages);
        if (!messages.shown().empty()) {
            EXPECT_EQ(messages.shown()[0].caption, c.caption);
        }
        EXPECT_EQ(systemRows("select AccountNo from Act_KOSys where AccountNo='002'").empty(),
                  c.deleted);
        // The folder survives only when it existed and the delete was refused or cancelled.
        EXPECT_EQ(QDir(serverData() + "002").exists(), c.folderExists && !c.deleted);
        // The in-use set's database and the system database must survive every case.
        EXPECT_TRUE(QFile::exists(serverData() + "001/KoData.mdb"));
        EXPECT_TRUE(QFile::exists(serverData() + "KoSys.mdb"));
    }
}

TEST_F(ZTDialogTest, RenameInEitherListDialog)
{
    struct Case
    {
        // Selects which list dialog opens the rename form: the manager (true) or the selection
        // dialog (false).
        bool manager;
        QString name;
        std::vector<QString> messages;
        std::string stored;
    };
    const Case cases[] = {
            {true, "Renamed", {}, "Renamed"},
            {false, "Chosen", {}, "Chosen"},
            {true, "", {"帐套名称不能为空"}, "Second"},
            {false, "", {"帐套名称不能为空"}, "Second"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.manager ? "manager " : "selection ") + c.name.toStdString());
        // Resets the name because a previous case renamed it.
        execSystem("update Act_KOSys set AccountName='Second' where AccountNo='002'");
        MessageScript messages;
        const auto list = [&](QDialog &f) {
            ClientDataSet &ds = c.manager ? static_cast<TfrmZTManager &>(f).accounts()
                                          : static_cast<TfrmZTLogin &>(f).accounts();
            ASSERT_TRUE(ds.locate("AccountNo", {Value("002")}));
            trigger(f, "mnuRename");
            // Checked back in the list after the rename form closes: the dialog's own dataset must
            // already show the stored name without being reopened.
            EXPECT_EQ(QString::fromStdString(ds.fieldByName("AccountName").asString()),
                      QString::fromStdString(c.stored));
        };
        const auto rename = [&](QDialog &f) {
            auto *e = f.findChild<QLineEdit *>("edtAccountName");
            e->setFocus();
            // Selects all and deletes first because keyClicks appends; with an empty name the edit
            // stays empty.
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClicks(e, c.name);
            click(f, "btnOk");
        };
        ModalFormScript script(
                byName({{"frmZTManager", list}, {"frmZTLogin", list}, {"EditZTFrm", rename}}));
        if (c.manager) {
            TfrmZTManager manager;
            ExecModalForm(manager);
        } else {
            TfrmZTLogin choose;
            ExecModalForm(choose);
        }
        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(systemRows("select AccountName from Act_KOSys where AccountNo='002'"),
                  std::vector<std::string>{c.stored});
    }
}

} // namespace
