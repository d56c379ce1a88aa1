#pragma once

#include "client/widgets/MessageBox.h"

#include <deque>
#include <functional>
#include <vector>

namespace ko::client {

/// Answers the client's message boxes without showing a window, for tests. While an instance
/// lives it takes every box (the newest instance wins; the one before comes back when it goes)
/// and records it. Answers come from the handler when one is given, else from the queue, else
/// the box's default answer.
class MessageScript
{
public:
    using Handler = std::function<MessageAnswer(const MessageBoxRequest &)>;

    MessageScript();
    explicit MessageScript(Handler handler);
    ~MessageScript();
    MessageScript(const MessageScript &) = delete;
    MessageScript &operator=(const MessageScript &) = delete;

    /// Queues the answer for the next box.
    MessageScript &answer(MessageAnswer answer);
    /// Every box shown while this script was installed, in order.
    const std::vector<MessageBoxRequest> &shown() const { return m_shown; }
    /// The texts of the boxes shown, in order.
    std::vector<QString> texts() const;
    std::size_t unusedAnswers() const { return m_answers.size(); }

    /// Records the box and answers it. An answer that is not one of the box's buttons is a
    /// mistake of the test: it throws std::logic_error.
    MessageAnswer respond(const MessageBoxRequest &request);

    static MessageScript *current();

private:
    Handler m_handler;
    std::deque<MessageAnswer> m_answers;
    std::vector<MessageBoxRequest> m_shown;
    MessageScript *m_previous = nullptr;
};

} // namespace ko::client
