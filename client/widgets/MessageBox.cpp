/*
 * Maps the abstract buttons, answers and icons onto a QMessageBox with Chinese button texts. Each
 * request goes either to the installed MessageScript or to a real modal box. ShowMessageBox
 * settles the default answer before either path, so a script sees the same request that a real box
 * would get.
 */
#include "client/widgets/MessageBox.h"

#include "client/widgets/MessageScript.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <map>
#include <vector>

namespace ko::client {

namespace {

std::vector<MessageAnswer> answersOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return {MessageAnswer::Ok};
    case MessageButtons::YesNo:
        return {MessageAnswer::Yes, MessageAnswer::No};
    case MessageButtons::OkCancel:
        return {MessageAnswer::Ok, MessageAnswer::Cancel};
    case MessageButtons::YesNoCancel:
        return {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
    }
    // Reached only for a value outside the enum; it keeps the list non-empty for front() in
    // FirstAnswer.
    return {MessageAnswer::Ok};
}

QString buttonText(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Ok:
        return QStringLiteral("确定");
    case MessageAnswer::Cancel:
        return QStringLiteral("取消");
    case MessageAnswer::Yes:
        return QStringLiteral("是");
    case MessageAnswer::No:
        return QStringLiteral("否");
    }
    return {};
}

QMessageBox::ButtonRole buttonRole(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Ok:
        return QMessageBox::AcceptRole;
    case MessageAnswer::Cancel:
        return QMessageBox::RejectRole;
    case MessageAnswer::Yes:
        return QMessageBox::YesRole;
    case MessageAnswer::No:
        return QMessageBox::NoRole;
    }
    return QMessageBox::AcceptRole;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer showRealBox(const MessageBoxRequest &request)
{
    // The box starts with no standard buttons, and each one is added below with its own text and
    // role. Its parent is the active window, or none when no window is active.
    QMessageBox box(boxIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Records which added button stands for which answer, since clickedButton returns only the
    // button.
    std::map<QAbstractButton *, MessageAnswer> answers;
    for (MessageAnswer answer : answersOf(request.buttons)) {
        QPushButton *button = box.addButton(buttonText(answer), buttonRole(answer));
        answers[button] = answer;
        if (answer == request.defaultAnswer)
            box.setDefaultButton(button);
        // Escape gives the same answer that EscapeAnswer reports, so the result does not depend on
        // how the box was dismissed.
        if (answer == EscapeAnswer(request.buttons))
            box.setEscapeButton(button);
    }
    box.exec();
    const auto found = answers.find(box.clickedButton());
    // When clickedButton matches none of the added buttons, the Escape answer is returned.
    return found == answers.end() ? EscapeAnswer(request.buttons) : found->second;
}

} // namespace

bool AnswerFits(MessageButtons buttons, MessageAnswer answer)
{
    for (MessageAnswer a : answersOf(buttons)) {
        if (a == answer)
            return true;
    }
    return false;
}

MessageAnswer FirstAnswer(MessageButtons buttons)
{
    return answersOf(buttons).front();
}

MessageAnswer EscapeAnswer(MessageButtons buttons)
{
    // Example: YesNo answers No, OkCancel and YesNoCancel answer Cancel, and Ok answers Ok.
    if (AnswerFits(buttons, MessageAnswer::Cancel))
        return MessageAnswer::Cancel;
    if (AnswerFits(buttons, MessageAnswer::No))
        return MessageAnswer::No;
    return MessageAnswer::Ok;
}

MessageAnswer ShowMessageBox(const QString &text, const QString &caption, MessageIcon icon,
                             MessageButtons buttons, std::optional<MessageAnswer> defaultAnswer)
{
    MessageBoxRequest request{text, caption, icon, buttons, FirstAnswer(buttons)};
    // A requested default that is not one of the buttons is dropped silently and the first button
    // stays the default; YesNo with default Cancel keeps Yes.
    if (defaultAnswer && AnswerFits(buttons, *defaultAnswer))
        request.defaultAnswer = *defaultAnswer;
    if (MessageScript *script = MessageScript::current())
        return script->respond(request);
    return showRealBox(request);
}

} // namespace ko::client
