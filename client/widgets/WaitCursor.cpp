/*
 * Pushes the override cursor on construction and pops it on destruction, so nested instances
 * restore in order.
 */
#include "client/widgets/WaitCursor.h"

#include <QApplication>

namespace ko::client {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace ko::client
