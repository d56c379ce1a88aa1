/*
 * Tests the server's Qt desktop front: the tray icon's hint and menu, what shows the window, how
 * closing the server ends the event loop, when modules may ask the operator, and the fallback
 * without a notification area, where the window shows and log lines are echoed. The Desktop helper
 * builds a ServerDesktop with a ServerLog and a console callback that stores each line under a
 * mutex for later lookup. The last test runs the real program under the offscreen platform and
 * stops it with a signal.
 */
#include "server/ServerDesktop.h"
#include "server/LinkOperator.h"
#include "server/Mains.h"
#include "server/ServerTray.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

using ko::server::ServerDesktop;
using ko::server::ServerLog;

namespace {

/// A desktop whose console lines are collected for the test.
struct Desktop
{
    // Declared before desktop, so the log exists when desktop is built with a reference to it.
    ServerLog log;
    // The callback and consoleHas both lock this before touching console.
    std::mutex mutex;
    std::vector<std::string> console;
    ServerDesktop desktop{log, [this](const std::string &line) {
                              std::lock_guard lock(mutex);
                              console.push_back(line);
                          }};

    // Found by object name. Returns null if the tray has no such icon.
    QSystemTrayIcon *icon() { return desktop.tray().findChild<QSystemTrayIcon *>("tbiTest"); }
    // Matches the exact menu text and returns nullptr when no entry matches.
    QAction *menuEntry(const QString &text)
    {
        for (QAction *action : icon()->contextMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    bool consoleHas(const std::string &line)
    {
        std::lock_guard lock(mutex);
        return std::find(console.begin(), console.end(), line) != console.end();
    }
};

TEST(ServerDesktopTest, TrayIconHasItsHintAndMenu)
{
    Desktop d;
    QSystemTrayIcon *icon = d.icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), "Korin服务器");
    EXPECT_FALSE(icon->icon().isNull());
    QMenu *menu = icon->contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "PopIcon");
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"显示服务器窗口", "关闭服务器"}));
    EXPECT_TRUE(d.desktop.window().isHidden());
}

TEST(ServerDesktopTest, ModulesAskTheOperatorOnlyWhileTheDesktopLives)
{
    using ko::server::LinkOperator;
    // An operator exists only while a Desktop lives.
    EXPECT_EQ(LinkOperator::current(), nullptr) << "a server without windows answers No";
    std::shared_ptr<LinkOperator> held;
    {
        Desktop d;
        held = LinkOperator::current();
        ASSERT_NE(held, nullptr);
    }
    EXPECT_EQ(LinkOperator::current(), nullptr);
    // A module that took the operator before the desktop went gets No without a question.
    bool asked = false;
    // Every 10 ms the timer closes any modal dialog and records it, so a wrongly shown question
    // can neither hang the test nor go unseen.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            asked = true;
            w->close();
        }
    });
    guard.start(10);
    EXPECT_FALSE(held->askToConfigure());
    EXPECT_FALSE(asked);
}

TEST(ServerDesktopTest, HintIsCutTo63Characters)
{
    struct Case
    {
        QString hint;
        QString shown;
    };
    // 70 wide characters show that the cut counts characters: the first 63 remain.
    const QString long70 = QString(70, QChar(u'服'));
    for (const Case &c : {Case{"Korin", "Korin"}, Case{QString(63, 'x'), QString(63, 'x')},
                          Case{long70, long70.left(63)}}) {
        Desktop d;
        d.desktop.tray().setHint(c.hint);
        EXPECT_EQ(d.icon()->toolTip(), c.shown);
    }
}

TEST(ServerDesktopTest, DoubleClickOrMenuEntryShowsTheWindow)
{
    struct Case
    {
        const char *what;
        std::function<void(Desktop &)> act;
        bool shows;
    };
    // A single click must leave the window hidden, while a double click or the menu entry shows
    // it.
    const Case cases[] = {
            {"single click", [](Desktop &d) { emit d.icon()->activated(QSystemTrayIcon::Trigger); },
             false},
            {"double click",
             [](Desktop &d) { emit d.icon()->activated(QSystemTrayIcon::DoubleClick); }, true},
            {"menu entry", [](Desktop &d) { d.menuEntry("显示服务器窗口")->trigger(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Desktop d;
        ASSERT_TRUE(d.desktop.window().isHidden());
        c.act(d);
        EXPECT_EQ(d.desktop.window().isVisible(), c.shows);
    }
}

TEST(ServerDesktopTest, CloseServerEndsTheEventLoop)
{
    Desktop d;
    QAction *close = d.menuEntry("关闭服务器");
    ASSERT_NE(close, nullptr);
    d.desktop.window().show();
    // Queued with a zero delay so the action fires inside exec. The 5 s timer exits with 99, so a
    // close that never quits fails instead of hanging.
    QTimer::singleShot(0, close, &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(d.desktop.window().isVisible());
}

TEST(ServerDesktopTest, WithoutNotificationAreaTheWindowShowsAndTheLogIsEchoed)
{
    // The fallback only occurs without a notification area, so it cannot be tested where one
    // exists.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    Desktop d;
    d.desktop.start();
    EXPECT_TRUE(d.desktop.window().isVisible());
    // The failure to add the icon is written to the log and also echoed to the console.
    EXPECT_NE(d.log.text().find("tbiTest.AddToTaskbar failed"), std::string::npos);
    EXPECT_TRUE(d.consoleHas("tbiTest.AddToTaskbar failed"));

    d.log.append("select * from KH");
    EXPECT_TRUE(d.consoleHas("select * from KH"));
    auto *memo = d.desktop.window().findChild<QPlainTextEdit *>("Memo1");
    // The memo is updated asynchronously, so the test waits up to 5 s for the line.
    EXPECT_TRUE(QTest::qWaitFor(
            [&] { return memo->toPlainText().startsWith("select * from KH\n"); }, 5000));
}

/// The real program in a desktop session without a notification area: it serves, says why the
/// window shows, prints its log for scripts, and a signal still ends it cleanly.
TEST(ServerDesktopTest, ProgramOnADesktopWithoutNotificationAreaStopsOnSignal)
{
    const ko::test::TempDir dir;
    const std::string home = dir.path() + "home";
    ko::test::ServerProcess::initFolder(home);
    // The script starts the program in the background, sends TERM after 2 s and waits. The shell
    // therefore exits with the program's status, and 0 means the signal ended it cleanly.
    const std::string script = "QT_QPA_PLATFORM=offscreen \"$0\" --home \"$1\" --port 0 "
                               "--listen 127.0.0.1 --no-single & pid=$!; sleep 2; "
                               "kill -TERM $pid; wait $pid";
    const auto r = ko::test::runProgram(
            "/bin/sh", {"-c", script, ko::test::ServerProcess::serverBinary(), home});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("KoServer serving " + home), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ntbiTest.AddToTaskbar failed\n"), std::string::npos) << r.out;
}

} // namespace
