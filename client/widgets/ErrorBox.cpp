/*
 * Turns exceptions into the user's error text and error box. A ConnectionError, matched by
 * dynamic_cast so its subclasses count too, also calls the one stored handler.
 */
#include "client/widgets/ErrorBox.h"

#include "client/widgets/MessageBox.h"
#include "shared/Error.h"

namespace ko::client {

namespace {

std::function<void()> &connectionLostHandler()
{
    // A function-local static built on first use; an empty function means no handler is set, which
    // showErrorBox checks before calling it.
    static std::function<void()> handler;
    return handler;
}

} // namespace

QString errorText(const std::exception &error)
{
    if (dynamic_cast<const ConnectionError *>(&error))
        return QString::fromUtf8(ConnectionLostText);
    return QString::fromStdString(error.what());
}

void showErrorBox(const std::exception &error)
{
    ShowMessageBox(errorText(error), QStringLiteral("错误"), MessageIcon::Error);
    // The handler runs only after the modal box has closed, and not at all while none is set.
    if (dynamic_cast<const ConnectionError *>(&error) && connectionLostHandler())
        connectionLostHandler()();
}

void setConnectionLostHandler(std::function<void()> handler)
{
    connectionLostHandler() = std::move(handler);
}

} // namespace ko::client
