/*
 * Checks the server's log window: its controls and captions, and the memo that mirrors a shared
 * ServerLog. WindowOnLog wires the log's listener to the window's notifier, so entries appended
 * from any thread reach the memo asynchronously; tests therefore wait for the memo rather than
 * reading it at once. Other tests drive the stay-on-top check box, the panel toggle and closing,
 * which only hides the window until allowClose is called.
 */
#include "server/Mains.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

using ko::server::ServerLog;
using ko::server::TfrmMains;

namespace {

/// The memo shows the log with line feeds in place of the log's CR LF pairs.
QString shown(const ServerLog &log)
{
    return QString::fromStdString(log.text()).replace("\r\n", "\n");
}

template<typename T>
T *child(const QWidget &window, const char *name)
{
    // Records a failure but still returns null, so callers assert before using the result.
    T *found = window.findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

/// A window whose memo follows its log, as the desktop connects them.
struct WindowOnLog
{
    ServerLog log;
    // Declared after log, so the window is built on a live log and destroyed before it.
    TfrmMains window{log};
    WindowOnLog()
    {
        // The notifier is copied into the listener, so the listener calls the window's notifier
        // directly, on whichever thread appends.
        log.setListener([notify = window.logNotifier()](const std::string &) { notify(); });
    }
    // Detached before the members go, so no append can call into a window being destroyed.
    ~WindowOnLog() { log.setListener(nullptr); }
    QPlainTextEdit *memo() { return child<QPlainTextEdit>(window, "Memo1"); }
    bool memoShowsLog()
    {
        // Polls for up to 5000 ms because the memo is refreshed later, not during append.
        return QTest::qWaitFor([&] { return memo()->toPlainText() == shown(log); }, 5000);
    }
};

TEST(MainsTest, WindowHasItsControlsAndStartsHidden)
{
    ServerLog log;
    log.append("select 1");
    TfrmMains window(log);
    EXPECT_EQ(window.windowTitle(), "Main");
    EXPECT_EQ(window.size(), QSize(600, 369));
    EXPECT_TRUE(window.isHidden());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    auto *memo1 = child<QPlainTextEdit>(window, "Memo1");
    ASSERT_NE(memo1, nullptr);
    EXPECT_TRUE(memo1->isReadOnly());
    EXPECT_EQ(memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Entries logged before the window was built are already shown.
    EXPECT_EQ(memo1->toPlainText(), shown(log)); // what was logged before the window opened

    auto *splitter = child<QSplitter>(window, "Splitter1");
    auto *panel2 = child<QWidget>(window, "Panel2");
    ASSERT_TRUE(splitter && panel2);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical); // the bar itself lies horizontally
    EXPECT_EQ(splitter->widget(0), memo1);
    EXPECT_EQ(splitter->widget(1), panel2);
    EXPECT_TRUE(panel2->isHidden());
    EXPECT_NE(panel2->findChild<QPlainTextEdit *>("Memo2"), nullptr);

    auto *panel1 = child<QWidget>(window, "Panel1");
    ASSERT_NE(panel1, nullptr);
    EXPECT_EQ(panel1->height(), 19);
    struct Control
    {
        const char *name;
        QString caption;
    };
    for (const Control &c : {Control{"CheckBox1", "置顶"}, Control{"SpeedButton1", "删除"},
                             Control{"SpeedButton2", "其他消息"}}) {
        auto *control = panel1->findChild<QAbstractButton *>(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->text(), c.caption);
    }
    EXPECT_TRUE(child<QToolButton>(window, "SpeedButton1")->autoRaise());
}

TEST(MainsTest, EntriesFromModuleThreadsAppearNewestFirst)
{
    WindowOnLog w;
    QSignalSpy changes(w.memo(), &QPlainTextEdit::textChanged);
    constexpr int Threads = 4;
    // 4 threads of 500 entries make 2000 entries, so the bound below allows at most 99 refreshes.
    constexpr int PerThread = 500;
    std::vector<std::thread> modules;
    for (int t = 0; t < Threads; ++t)
        modules.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                w.log.append("update KH set MC='" + std::to_string(t)
                             + "' where ID=" + std::to_string(i));
        });
    for (auto &m : modules)
        m.join();
    w.log.append("select last");
    ASSERT_TRUE(w.memoShowsLog());
    // The entry appended last leads the memo.
    EXPECT_TRUE(w.memo()->toPlainText().startsWith("select last\n"));
    // A burst is shown in a few refreshes, not one per entry.
    EXPECT_LT(changes.count(), Threads * PerThread / 20);
}

TEST(MainsTest, DeleteEmptiesTheLogAndTheNextEntryStartsAFreshOne)
{
    WindowOnLog w;
    w.log.append("select 1");
    w.log.append("select 2");
    ASSERT_TRUE(w.memoShowsLog());
    ASSERT_FALSE(w.memo()->toPlainText().isEmpty());

    child<QToolButton>(w.window, "SpeedButton1")->click();
    // Delete clears the shared log as well as the memo.
    EXPECT_EQ(w.log.text(), "");
    EXPECT_EQ(w.memo()->toPlainText(), "");

    w.log.append("select 3");
    ASSERT_TRUE(w.memoShowsLog());
    EXPECT_TRUE(w.memo()->toPlainText().startsWith("select 3"));
    EXPECT_FALSE(w.memo()->toPlainText().contains("select 1"));
    EXPECT_FALSE(w.memo()->toPlainText().contains("select 2"));
}

TEST(MainsTest, StayOnTopFollowsTheCheckBoxAndTheWindowStaysShown)
{
    ServerLog log;
    TfrmMains window(log);
    window.show();
    auto *checkBox = child<QCheckBox>(window, "CheckBox1");
    ASSERT_NE(checkBox, nullptr);
    for (bool expected : {true, false}) {
        checkBox->click();
        // In Qt, changing window flags hides a top-level widget, so the visibility check confirms
        // the window was shown again.
        EXPECT_EQ(bool(window.windowFlags() & Qt::WindowStaysOnTopHint), expected);
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint); // the rest untouched
}

TEST(MainsTest, OtherMessagesShowsAndHidesPanel2)
{
    ServerLog log;
    TfrmMains window(log);
    window.show();
    auto *button = child<QToolButton>(window, "SpeedButton2");
    auto *panel2 = child<QWidget>(window, "Panel2");
    ASSERT_TRUE(button && panel2);
    button->click();
    EXPECT_TRUE(panel2->isVisible());
    EXPECT_EQ(panel2->height(), 94);
    button->click();
    EXPECT_FALSE(panel2->isVisible());
}

TEST(MainsTest, ClosingTheWindowHidesItAndTheProgramRunsOn)
{
    ServerLog log;
    TfrmMains window(log);
    window.show();
    bool closed = true;
    // Run inside exec so the close happens under a running event loop, as it would for the
    // operator.
    QTimer::singleShot(0, &window, [&] { closed = window.close(); });
    // Exits with 7, so a return of 7 proves that closing the window did not end the loop.
    QTimer::singleShot(200, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7); // not ended by the close
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window.isHidden());

    window.allowClose(); // the program is ending: now the window really closes
    window.show();
    EXPECT_TRUE(window.close());
}

} // namespace
