/*
 * Tests ShowMessageBox in its two modes. While a MessageScript exists, it records each request and
 * supplies the answer from answers queued with answer(), from a handler, or else from the box's
 * default; scripts nest, and the innermost receives boxes until it ends. Without a script a real
 * QMessageBox appears: the parameterised test reads its caption, icon and button texts from a
 * zero-delay timer and presses a button by its text or with Escape.
 */
#include "client/widgets/MessageBox.h"
#include "client/widgets/MessageScript.h"
#include "tests/client/QStringPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace ko::client {
namespace {

// All answers are queued before any box is shown, and each box takes the next one in order;
// unusedAnswers() of 0 shows none was left over.
TEST(MessageScriptTest, RecordsEveryBoxAndAnswersInOrder)
{
    struct Case
    {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
        std::optional<MessageAnswer> requestedDefault;
        MessageAnswer expectedDefault;
        MessageAnswer scripted;
    };
    // The recorded default is the requested one when the box offers it, else the first button:
    // YesNoCancel with no default gives Yes, Ok with none gives Ok.
    const std::vector<Case> cases = {
            {"连接服务器错误！", "错误", MessageIcon::Error, MessageButtons::Ok, std::nullopt,
             MessageAnswer::Ok, MessageAnswer::Ok},
            {"确实要退出系统吗？", "询问", MessageIcon::Question, MessageButtons::YesNo,
             MessageAnswer::No, MessageAnswer::No, MessageAnswer::Yes},
            {"是否保存对当前资料的修改?", "资料保存", MessageIcon::Question,
             MessageButtons::YesNoCancel, std::nullopt, MessageAnswer::Yes, MessageAnswer::Cancel},
            {"继续?", "提示", MessageIcon::Warning, MessageButtons::OkCancel, MessageAnswer::Cancel,
             MessageAnswer::Cancel, MessageAnswer::Ok},
            {"没有图标", "信息", MessageIcon::None, MessageButtons::Ok, MessageAnswer::Ok,
             MessageAnswer::Ok, MessageAnswer::Ok},
            // A default that is not a button of the box falls back to the first button.
            {"默认", "信息", MessageIcon::Information, MessageButtons::YesNo, MessageAnswer::Cancel,
             MessageAnswer::Yes, MessageAnswer::No},
    };
    MessageScript script;
    for (const Case &c : cases)
        script.answer(c.scripted);
    std::vector<MessageAnswer> answers;
    for (const Case &c : cases)
        answers.push_back(ShowMessageBox(c.text, c.caption, c.icon, c.buttons, c.requestedDefault));

    ASSERT_EQ(script.shown().size(), cases.size());
    EXPECT_EQ(script.unusedAnswers(), 0u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        const MessageBoxRequest &box = script.shown()[i];
        EXPECT_EQ(box.text, cases[i].text);
        EXPECT_EQ(box.caption, cases[i].caption);
        EXPECT_EQ(box.icon, cases[i].icon);
        EXPECT_EQ(box.buttons, cases[i].buttons);
        EXPECT_EQ(box.defaultAnswer, cases[i].expectedDefault);
        EXPECT_EQ(answers[i], cases[i].scripted);
    }
}

// With nothing queued the default answers: Cancel when requested, otherwise Yes as the first
// button of YesNo.
TEST(MessageScriptTest, WithoutQueuedAnswersTheDefaultAnswers)
{
    MessageScript script;
    EXPECT_EQ(ShowMessageBox("a", "b", MessageIcon::Question, MessageButtons::YesNoCancel,
                             MessageAnswer::Cancel),
              MessageAnswer::Cancel);
    EXPECT_EQ(ShowMessageBox("a", "b", MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::Yes);
}

TEST(MessageScriptTest, HandlerSeesTheBoxAndAnswers)
{
    MessageScript script([](const MessageBoxRequest &box) {
        return box.caption == "询问" ? MessageAnswer::No : MessageAnswer::Ok;
    });
    EXPECT_EQ(ShowMessageBox("q", "询问", MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::No);
    // The call with text and caption only gives an Ok box, which the refusal test below also
    // relies on.
    EXPECT_EQ(ShowMessageBox("i", "信息"), MessageAnswer::Ok);
    EXPECT_EQ(script.texts(), (std::vector<QString>{"q", "i"}));
}

// A queued Yes for a box that offers only Ok throws std::logic_error instead of returning an
// answer the box could not give.
TEST(MessageScriptTest, AnswerThatIsNoButtonIsRefused)
{
    MessageScript script;
    script.answer(MessageAnswer::Yes);
    EXPECT_THROW(ShowMessageBox("ok only", "提示"), std::logic_error);
}

// Once the inner script is destroyed the outer becomes current again and receives the next box;
// the inner's box never reaches the outer's record.
TEST(MessageScriptTest, InnerScriptGivesWayToOuterWhenItEnds)
{
    MessageScript outer;
    {
        MessageScript inner;
        ShowMessageBox("inner", "提示");
        EXPECT_EQ(inner.texts(), std::vector<QString>{"inner"});
    }
    ShowMessageBox("outer", "提示");
    EXPECT_EQ(outer.texts(), std::vector<QString>{"outer"});
    EXPECT_EQ(MessageScript::current(), &outer);
}

// Without a script a real box appears; the timer reads it and presses a button by its text.
struct RealBoxCase
{
    MessageButtons buttons;
    MessageIcon icon;
    // Compared after sorting, so the order of the buttons on screen does not matter.
    QStringList expectedTexts;
    QString press; ///< empty: Escape
    MessageAnswer expected;
};

class RealMessageBoxTest : public ::testing::TestWithParam<RealBoxCase>
{};

TEST_P(RealMessageBoxTest, ShowsChineseButtonsAndReturnsThePressedOne)
{
    const RealBoxCase &c = GetParam();
    // A current script would take the box, and no real one would appear for the timer to find.
    ASSERT_EQ(MessageScript::current(), nullptr);
    QStringList texts;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The zero-delay timer fires once the box's event loop is running, so it finds the box as the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        icon = box->icon();
        QAbstractButton *target = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            texts << b->text();
            if (b->text() == c.press)
                target = b;
        }
        // With no text to press, Escape answers No for YesNo and Cancel for YesNoCancel, as the
        // cases expect.
        if (target)
            target->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    const MessageAnswer answer = ShowMessageBox("正文", "标题", c.icon, c.buttons);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(caption, "标题");
    texts.sort();
    QStringList expected = c.expectedTexts;
    expected.sort();
    EXPECT_EQ(texts, expected);
    // The cases use only Error, Question and Warning; Error maps to Critical, and the other two
    // keep their own names.
    const QMessageBox::Icon expectedIcon = c.icon == MessageIcon::Error      ? QMessageBox::Critical
                                           : c.icon == MessageIcon::Question ? QMessageBox::Question
                                                                             : QMessageBox::Warning;
    EXPECT_EQ(icon, expectedIcon);
}

// Six cases cover each button set, with presses by text and by Escape.
INSTANTIATE_TEST_SUITE_P(Buttons, RealMessageBoxTest,
                         ::testing::Values(RealBoxCase{MessageButtons::Ok,
                                                       MessageIcon::Error,
                                                       {"确定"},
                                                       "确定",
                                                       MessageAnswer::Ok},
                                           RealBoxCase{MessageButtons::YesNo,
                                                       MessageIcon::Question,
                                                       {"是", "否"},
                                                       "否",
                                                       MessageAnswer::No},
                                           RealBoxCase{MessageButtons::YesNo,
                                                       MessageIcon::Question,
                                                       {"是", "否"},
                                                       "",
                                                       MessageAnswer::No},
                                           RealBoxCase{MessageButtons::OkCancel,
                                                       MessageIcon::Warning,
                                                       {"确定", "取消"},
                                                       "确定",
                                                       MessageAnswer::Ok},
                                           RealBoxCase{MessageButtons::YesNoCancel,
                                                       MessageIcon::Question,
                                                       {"是", "否", "取消"},
                                                       "",
                                                       MessageAnswer::Cancel},
                                           RealBoxCase{MessageButtons::YesNoCancel,
                                                       MessageIcon::Question,
                                                       {"是", "否", "取消"},
                                                       "是",
                                                       MessageAnswer::Yes}));

} // namespace
} // namespace ko::client
