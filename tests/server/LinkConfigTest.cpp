/*
 * Checks the link-settings dialog and the path by which a module thread asks the operator to set
 * up the database link. OperatorScript polls every 10 ms for the active modal widget, so it runs
 * inside the nested event loop of whatever modal box or dialog the code under test opens, and
 * hands each new one to the test's action exactly once. The fill and closeBox helpers are the
 * usual actions: fill types settings into the dialog's edits, and closeBox presses a message-box
 * button. connectFromModule runs ConnectWithSettings on a worker thread while the GUI thread pumps
 * events, so GuiLinkOperator can show its questions on the GUI thread.
 */
#include "server/GuiLinkOperator.h"
#include "server/TdlgLinkConfig.h"
#include "shared/IniFile.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

using namespace ko;
using namespace ko::server;
using ::testing::HasSubstr;

namespace {

/// Hands each modal window to `act` once it is on screen, as the operator would see it.
class OperatorScript
{
public:
    explicit OperatorScript(std::function<void(QWidget &)> act)
        : m_act(std::move(act))
    {
        // The timer fires inside any modal event loop as well as the main one, which is how a
        // script reaches boxes opened by exec() calls that do not return until the box is closed.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    /// Message boxes seen, as "caption: text".
    std::vector<std::string> boxes;

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        // A modal widget that is still active on the next tick is skipped, so each window gets the
        // action and its caption is recorded exactly once.
        if (!w || !w->isVisible() || w == m_last)
            return;
        m_last = w;
        if (auto *box = qobject_cast<QMessageBox *>(w))
            boxes.push_back((box->windowTitle() + ": " + box->text()).toStdString());
        m_act(*w);
    }

    std::function<void(QWidget &)> m_act;
    // Held as a QPointer, so it turns null once the window is deleted; a later window created at
    // the same address then still counts as new.
    QPointer<QWidget> m_last;
    // Declared last, so it is destroyed first and no poll can run after m_act and m_last are gone.
    QTimer m_timer;
};

void fill(QWidget &dialog, const LinkSettings &s)
{
    dialog.findChild<QLineEdit *>("edServer")->setText(QString::fromStdString(s.server));
    dialog.findChild<QLineEdit *>("edUID")->setText(QString::fromStdString(s.user));
    dialog.findChild<QLineEdit *>("edPWD")->setText(QString::fromStdString(s.password));
    dialog.findChild<QComboBox *>("edDBName")->setEditText(QString::fromStdString(s.database));
}

void closeBox(QWidget &w, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    auto *box = qobject_cast<QMessageBox *>(&w);
    // Does nothing if the widget is not a message box or has no such button, which lets one action
    // take message boxes and dialogs alike.
    if (box && box->button(button))
        box->button(button)->click();
}

class LinkConfigTest : public ::testing::Test
{
protected:
    LinkSettings good() const
    {
        // Server, database name and user of the throwaway test database, an empty password, not
        // trusted, with auto translate on.
        return {m_pg.serverText(), m_pg.name(), m_pg.param("user"), "", false, true};
    }
    std::string iniPath() const { return m_dir.path() + "KoServer.ini"; }

    test::TempDir m_dir;
    test::PgTestDatabase m_pg;
};

TEST_F(LinkConfigTest, TheTestLinkSaysWhetherTheSettingsOpen)
{
    struct Case
    {
        std::string server;
        std::string message;
    };
    // Only the first server reaches the test database; the other two are a port with nothing
    // listening and a server name carrying an instance, and both must produce the same error box.
    const Case cases[] = {
            {m_pg.serverText(), "提示: 数据库连接成功！"},
            {"127.0.0.1,1", "提示: 数据库连接错误！"},
            {"db\\SQLEXPRESS", "提示: 数据库连接错误！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        TdlgLinkConfig dialog(iniPath(), "KoData");
        dialog.show();
        LinkSettings s = good();
        s.server = c.server;
        fill(dialog, s);
        OperatorScript script([](QWidget &w) { closeBox(w); });
        // Clicking this label runs the test link; exactly one box is expected, whose text depends
        // on whether the settings opened.
        QTest::mouseClick(dialog.findChild<QLabel *>("Label1"), Qt::LeftButton);
        EXPECT_THAT(script.boxes, ::testing::ElementsAre(c.message));
    }
}

TEST_F(LinkConfigTest, ShowsTheStoredLoginListsTheDatabasesAndAcceptsOnlySettingsThatOpen)
{
    IniFile ini(iniPath());
    ini.write("Connection", "ServerName", "127.0.0.1,1");
    ini.write("Connection", "UserId", m_pg.param("user"));
    // A stored password is written, yet the check below expects the password edit to stay empty.
    ini.write("Connection", "Password", ScramblePassword("never shown", true));
    ASSERT_TRUE(ini.save());
    TdlgLinkConfig dialog(iniPath(), "KoData");
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edServer")->text(), "127.0.0.1,1");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edUID")->text().toStdString(), m_pg.param("user"));
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("edPWD")->text().isEmpty());
    // The file names no database, so the combo shows the name passed to the dialog's constructor.
    EXPECT_EQ(dialog.findChild<QComboBox *>("edDBName")->currentText(), "KoData");
    EXPECT_FALSE(dialog.findChild<QWidget *>("chbTrust")->isVisible());

    // OK on a server that does not answer: its own reason, and the dialog stays.
    {
        OperatorScript script([](QWidget &w) { closeBox(w); });
        dialog.findChild<QPushButton *>("btnOK")->click();
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_THAT(script.boxes[0], HasSubstr("Could not connect"));
        // A failed OK leaves the dialog open; the operator can correct the settings and try again.
        EXPECT_TRUE(dialog.isVisible());
    }
    fill(dialog, good());
    dialog.findChild<QComboBox *>("edDBName")->setEditText("typed");
    // Opening the list queries the server for its databases using the settings just filled in.
    dialog.findChild<QComboBox *>("edDBName")->showPopup();
    auto *box = dialog.findChild<QComboBox *>("edDBName");
    EXPECT_NE(box->findText(QString::fromStdString(m_pg.name())), -1);
    EXPECT_EQ(box->currentText(), "typed") << "what was typed stays";
    box->hidePopup();
    box->setEditText(QString::fromStdString(m_pg.name()));
    dialog.findChild<QPushButton *>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.settings().database, m_pg.name());
}

/// Runs ConnectWithSettings on a module's thread while the GUI thread serves the operator.
std::string connectFromModule(const std::string &iniPath, LinkOperator &linkOperator,
                              std::string &failure)
{
    std::string text;
    // Atomic because it is set on the worker and read on the GUI thread; text and failure are only
    // read after the join, which orders their writes before the reads.
    std::atomic<bool> done = false;
    std::thread module([&] {
        text = ConnectWithSettings(
                iniPath, [](const LinkSettings &s) { testLink(s); }, &failure, &linkOperator);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    module.join();
    return text;
}

TEST_F(LinkConfigTest, TheOperatorConfiguresTheLinkFromAModulesThread)
{
    struct Case
    {
        QMessageBox::StandardButton answer;
        bool configured;
    };
    for (const Case c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        SCOPED_TRACE(c.configured);
        IniFile ini(iniPath());
        ini.setText("[Connection]\nServerName=127.0.0.1,1\nDatabaseName=x\n");
        ASSERT_TRUE(ini.save());
        GuiLinkOperator linkOperator;
        bool noPreselected = false;
        OperatorScript script([&](QWidget &w) {
            if (auto *box = qobject_cast<QMessageBox *>(&w)) {
                if (box->windowTitle() == "询问") {
                    // Records whether No is the default button, so pressing Enter declines the
                    // setup.
                    noPreselected = box->defaultButton() == box->button(QMessageBox::No);
                    box->button(c.answer)->click();
                } else {
                    closeBox(w);
                }
            } else if (auto *dialog = qobject_cast<TdlgLinkConfig *>(&w)) {
                fill(*dialog, good());
                dialog->findChild<QPushButton *>("btnOK")->click();
            }
        });
        std::string failure;
        const std::string text = connectFromModule(iniPath(), linkOperator, failure);
        EXPECT_TRUE(noPreselected);
        ASSERT_GE(script.boxes.size(), 1u);
        // The question box always comes first, whichever answer is given.
        EXPECT_EQ(script.boxes[0], "询问: 无法连接到数据库服务器, 是否进行数据连接配置? ");
        ASSERT_TRUE(ini.load());
        if (!c.configured) {
            EXPECT_EQ(text, "");
            EXPECT_THAT(failure, HasSubstr("Could not connect"));
            // Declining leaves the file as it was.
            EXPECT_EQ(ini.read("Connection", "ServerName"), "127.0.0.1,1");
            continue;
        }
        EXPECT_EQ(text, BuildLinkString(good())) << failure;
        ASSERT_EQ(script.boxes.size(), 2u);
        EXPECT_EQ(script.boxes[1], "信息: 连接配置完成, 如果没有出现登录对话框, 请重新启动本系统!");
        // Reading through readLinkSettings, because the raw ServerName key is not compared here.
        EXPECT_EQ(readLinkSettings(ini).server, m_pg.serverText());
        EXPECT_EQ(ini.read("Connection", "DatabaseName"), m_pg.name());
        EXPECT_EQ(ini.read("Connection", "Auto Translate"), "0");
        struct stat st
        {};
        ASSERT_EQ(::stat(iniPath().c_str(), &st), 0);
        // Saving from the dialog leaves the settings file readable and writable by its owner
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(LinkConfigTest, AnOperatorThatIsGoneAnswersNo)
{
    IniFile ini(iniPath());
    ini.setText("[Connection]\nServerName=127.0.0.1,1\n");
    ASSERT_TRUE(ini.save());
    GuiLinkOperator linkOperator;
    // After shutdown there is no operator to ask, so the call is expected to fail with no window
    // shown at all.
    linkOperator.shutdown();
    OperatorScript script([](QWidget &w) {
        // Presses Yes on any box and rejects any dialog, so an empty boxes list is what shows that
        // nothing was asked.
        closeBox(w, QMessageBox::Yes);
        if (auto *dialog = qobject_cast<QDialog *>(&w))
            dialog->reject();
    });
    std::string failure;
    EXPECT_EQ(connectFromModule(iniPath(), linkOperator, failure), "");
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_THAT(failure, HasSubstr("Could not connect"));
}

} // namespace
