#pragma once

#include <QString>

#include <optional>

namespace ko::client {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

/// One message box as the client asked for it; tests read these back from a MessageScript.
struct MessageBoxRequest
{
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageAnswer defaultAnswer = MessageAnswer::Ok;
};

/// Every message box of the client goes through here, so that a test can answer it. Without an
/// installed MessageScript a real box with Chinese button texts is shown. The default answer
/// falls back to the first button when it is not one of the buttons.
MessageAnswer ShowMessageBox(const QString &text, const QString &caption,
                             MessageIcon icon = MessageIcon::Information,
                             MessageButtons buttons = MessageButtons::Ok,
                             std::optional<MessageAnswer> defaultAnswer = std::nullopt);

/// Whether `answer` is one of the buttons of `buttons`.
bool AnswerFits(MessageButtons buttons, MessageAnswer answer);
/// The answer of the left-most button.
MessageAnswer FirstAnswer(MessageButtons buttons);
/// What closing the box with Escape answers: Cancel where there is one, else No, else OK.
MessageAnswer EscapeAnswer(MessageButtons buttons);

} // namespace ko::client
