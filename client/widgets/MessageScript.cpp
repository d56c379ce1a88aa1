/*
 * Keeps a stack of scripts linked through m_previous, with the newest in a file-static pointer.
 * Construction pushes and destruction pops, so scripts have to be destroyed in the reverse order
 * of their creation.
 */
#include "client/widgets/MessageScript.h"

#include <stdexcept>

namespace ko::client {

namespace {

MessageScript *g_current = nullptr;

} // namespace

MessageScript::MessageScript()
    : m_previous(g_current)
{
    g_current = this;
}

MessageScript::MessageScript(Handler handler)
    : MessageScript()
{
    m_handler = std::move(handler);
}

MessageScript::~MessageScript()
{
    g_current = m_previous;
}

MessageScript &MessageScript::answer(MessageAnswer answer)
{
    m_answers.push_back(answer);
    return *this;
}

std::vector<QString> MessageScript::texts() const
{
    std::vector<QString> result;
    for (const auto &box : m_shown)
        result.push_back(box.text);
    return result;
}

MessageAnswer MessageScript::respond(const MessageBoxRequest &request)
{
    m_shown.push_back(request);
    // The default answer is used only when there is neither a handler nor a queued answer; while a
    // handler is set, the queue is never consumed.
    MessageAnswer answer = request.defaultAnswer;
    if (m_handler) {
        answer = m_handler(request);
    } else if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // The box is recorded before this check, so shown() also includes a box whose answer threw.
    if (!AnswerFits(request.buttons, answer))
        throw std::logic_error("scripted answer is not a button of the box: "
                               + request.text.toStdString());
    return answer;
}

MessageScript *MessageScript::current()
{
    return g_current;
}

} // namespace ko::client
