/*
 * Checks the client's error handling and application-wide settings. guarded wraps a slot so that
 * Abort() ends it quietly and any other exception becomes an error box, without stopping the
 * signal's remaining slots; runGuarded does the same for a call and returns a fallback value.
 * Further tests cover the connection-lost path of showErrorBox, CatchSilentAbort's result, tooltip
 * delays, Qt's Chinese translations and the picture font's CJK glyphs.
 */
#include "client/widgets/ClientApplication.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/PictureFont.h"
#include "client/widgets/SilentAbort.h"
#include "client/widgets/SlotGuard.h"
#include "shared/Error.h"
#include "tests/client/QStringPrinter.h"

#include <QEvent>
#include <QRawFont>
#include <QStandardItemModel>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>

namespace ko::client {
namespace {

// A signal that carries more than the slots below take, as most of Qt's signals do.
using Sender = QStandardItemModel;

// Sizes the model to ten rows and one column so index(row, 0) is valid for rows 0 to 9, then emits
// dataChanged for that single cell.
void fire(Sender &sender, int row)
{
    sender.setRowCount(10);
    sender.setColumnCount(1);
    emit sender.dataChanged(sender.index(row, 0), sender.index(row, 0));
}

TEST(SlotGuardTest, ASlotEndsAtItsBoundaryQuietlyOnSilentAbortAndShowsOtherErrors)
{
    struct Case
    {
        const char *name;
        std::function<void()> body;
        std::vector<QString> expectedMessages;
    };
    // An Error shows its own text, while a thrown value of any other type gets the generic
    // message.
    const std::vector<Case> cases = {
            {"runs through", [] {}, {}},
            {"silent abort", [] { Abort(); }, {}},
            {"error", [] { throw Error("数据库忙"); }, {"数据库忙"}},
            {"anything else", [] { throw 42; }, {"发生未知错误，操作未能完成。"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript script;
        Sender sender;
        int after = 0;
        // Connected first, so the second slot running proves the exception did not leave the
        // guarded one.
        QObject::connect(&sender, &Sender::dataChanged, &sender, guarded(c.body));
        QObject::connect(&sender, &Sender::dataChanged, &sender, [&] { ++after; });
        fire(sender, 1);
        EXPECT_EQ(after, 1) << "the signal's other slots still run";
        EXPECT_EQ(script.texts(), c.expectedMessages);
        for (const auto &box : script.shown()) {
            EXPECT_EQ(box.caption, "错误");
            EXPECT_EQ(box.icon, MessageIcon::Error);
        }
    }
}

// guarded adapts to slots taking fewer arguments than dataChanged carries, the first or the first
// two. runGuarded returns the fallback -1 when the call throws and shows the error text.
TEST(SlotGuardTest, AGuardedSlotTakesTheArgumentsItUses)
{
    Sender sender;
    int first = -1;
    int last = -1;
    QObject::connect(&sender, &Sender::dataChanged, &sender,
                     guarded([&](const QModelIndex &from) { first = from.row(); }));
    QObject::connect(&sender, &Sender::dataChanged, &sender,
                     guarded([&](const QModelIndex &, const QModelIndex &to) { last = to.row(); }));
    fire(sender, 7);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 7);
    MessageScript script;
    EXPECT_EQ(runGuarded([]() -> int { throw Error("x"); }, -1), -1);
    EXPECT_EQ(script.texts(), std::vector<QString>{"x"});
}

// A ConnectionError is shown as ConnectionLostText instead of its own message and calls the
// handler once; a plain Error shows its text and does not call it.
TEST(ErrorBoxTest, ALostServerIsSaidInTheUsersWordsAndToldToTheSession)
{
    int told = 0;
    setConnectionLostHandler([&] { ++told; });
    MessageScript script;
    showErrorBox(ConnectionError("The connection to the server was lost"));
    showErrorBox(Error("数据库忙"));
    // Clearing the handler keeps this test's counter from being reached by later tests.
    setConnectionLostHandler({});
    EXPECT_EQ(script.texts(),
              (std::vector<QString>{QString::fromUtf8(ConnectionLostText), "数据库忙"}));
    EXPECT_EQ(told, 1);
}

// Returns true when the body completes and false when Abort() cuts it short, skipping the rest of
// the body, hence two steps and not three; other exceptions pass through.
TEST(SilentAbortTest, CatchSilentAbortTellsWhetherTheOperationRanThrough)
{
    int steps = 0;
    EXPECT_TRUE(CatchSilentAbort([&] { ++steps; }));
    EXPECT_FALSE(CatchSilentAbort([&] {
        ++steps;
        Abort();
        ++steps;
    }));
    EXPECT_EQ(steps, 2);
    EXPECT_THROW(CatchSilentAbort([] { throw Error("other"); }), Error);
}

// Both the wake-up and fall-asleep tooltip delays read 5 from the application style.
TEST(ClientApplicationTest, HintsAppearAfterFiveMilliseconds)
{
    for (QStyle::StyleHint hint :
         {QStyle::SH_ToolTip_WakeUpDelay, QStyle::SH_ToolTip_FallAsleepDelay})
        EXPECT_EQ(QApplication::style()->styleHint(hint), 5);
}

TEST(ClientApplicationTest, QtsOwnDialogsSpeakChinese)
{
    // Needs the package qt6-translations-l10n.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "另存为");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
}

TEST(PictureFontTest, CarriesChineseGlyphs)
{
    const QRawFont raw = QRawFont::fromFont(PictureFont(20, true));
    for (char32_t c : {U'客', U'户', U'服', U'务', U'器'})
        EXPECT_TRUE(raw.supportsCharacter(c)) << "install a CJK font (fonts-wqy-microhei)";
}

} // namespace
} // namespace ko::client
