#pragma once

#include <QString>

#include <functional>
#include <vector>

class QDialog;

namespace ko::client {

/// Lets a test act in the client's modal windows. While an instance lives (the newest one
/// wins), each window shown through ExecModalForm is handed to the action once it is on
/// screen; the action presses its buttons. A window still open after the action is closed
/// with Cancel, so a test never waits for a user.
class ModalFormScript
{
public:
    using Action = std::function<void(QDialog &)>;

    explicit ModalFormScript(Action action);
    ~ModalFormScript();
    ModalFormScript(const ModalFormScript &) = delete;
    ModalFormScript &operator=(const ModalFormScript &) = delete;

    /// The object names of the windows shown, in order.
    const std::vector<QString> &shown() const { return m_shown; }
    /// How many windows the script had to cancel because the action left them open.
    int cancelled() const { return m_cancelled; }

    void act(QDialog &form);

    static ModalFormScript *current();

private:
    Action m_action;
    std::vector<QString> m_shown;
    int m_cancelled = 0;
    ModalFormScript *m_previous = nullptr;
};

} // namespace ko::client
