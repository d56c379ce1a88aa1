/*
 * Maps each linked control to the control after it and watches the linked controls' key presses,
 * so Return or Enter moves the focus along and is swallowed before the dialog's default button
 * sees it.
 */
#include "client/session/LoginEnterFocus.h"

#include <QKeyEvent>
#include <QWidget>

namespace ko::client {

LoginEnterFocus::LoginEnterFocus(QObject *parent)
    : QObject(parent)
{}

void LoginEnterFocus::link(QWidget *from, QWidget *to)
{
    m_next.insert(from, to);
    from->installEventFilter(this);
}

bool LoginEnterFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QWidget *next = m_next.value(watched);
        // The QPointer reads null once the target is destroyed, so the key then passes on
        // unchanged.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && next) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ko::client
