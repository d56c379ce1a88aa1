#include "client/widgets/ClientApplication.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/PictureFont.h"
#include "client/widgets/SilentAbort.h"
#include "shared/Error.h"
#include "tests/client/QStringPrinter.h"

#include <QEvent>
#include <QRawFont>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>

namespace ko::client {
namespace {

// An object whose event handling runs the given code, as a button's click handler would.
class Handler : public QObject
{
public:
    explicit Handler(std::function<void()> body)
        : m_body(std::move(body))
    {}
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_body();
        ran = true;
        return true;
    }
    bool ran = false;

private:
    std::function<void()> m_body;
};

TEST(ClientApplicationTest, EventHandlersEndQuietlyOnSilentAbortAndShowOtherErrors)
{
    struct Case
    {
        const char *name;
        std::function<void()> body;
        std::vector<QString> expectedMessages;
        bool expectedHandled;
    };
    const std::vector<Case> cases = {
            {"runs through", [] {}, {}, true},
            {"silent abort", [] { Abort(); }, {}, false},
            {"error", [] { throw Error("数据库忙"); }, {"数据库忙"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript script;
        Handler handler(c.body);
        QEvent event(QEvent::User);
        EXPECT_EQ(QCoreApplication::sendEvent(&handler, &event), c.expectedHandled);
        EXPECT_EQ(script.texts(), c.expectedMessages);
        for (const auto &box : script.shown()) {
            EXPECT_EQ(box.caption, "错误");
            EXPECT_EQ(box.icon, MessageIcon::Error);
        }
    }
}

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
