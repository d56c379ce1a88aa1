/*
 * Uses the same newest-wins stack as MessageScript: construction installs the script and
 * destruction restores the previous one.
 */
#include "client/widgets/ModalFormScript.h"

#include <QDialog>

namespace ko::client {

namespace {

ModalFormScript *g_current = nullptr;

} // namespace

ModalFormScript::ModalFormScript(Action action)
    : m_action(std::move(action))
    , m_previous(g_current)
{
    g_current = this;
}

ModalFormScript::~ModalFormScript()
{
    g_current = m_previous;
}

void ModalFormScript::act(QDialog &form)
{
    m_shown.push_back(form.objectName());
    if (m_action)
        m_action(form);
    // A form the action neither accepted nor rejected is still visible; rejecting it ends the
    // modal loop, and it is counted.
    if (form.isVisible()) {
        ++m_cancelled;
        form.reject();
    }
}

ModalFormScript *ModalFormScript::current()
{
    return g_current;
}

} // namespace ko::client
