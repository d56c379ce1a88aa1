#include "client/widgets/SlotGuard.h"

#include "client/widgets/MessageBox.h"
#include "client/widgets/SilentAbort.h"
#include "shared/Error.h"

#include <QString>

#include <exception>

namespace ko::client {

namespace {

std::function<void()> &connectionLostHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void setConnectionLostHandler(std::function<void()> handler)
{
    connectionLostHandler() = std::move(handler);
}

void showSlotError() noexcept
{
    try {
        try {
            throw;
        } catch (const SilentAbort &) {
        } catch (const ConnectionError &) {
            ShowMessageBox(QString::fromUtf8(ConnectionLostText), QStringLiteral("错误"),
                           MessageIcon::Error);
            if (connectionLostHandler())
                connectionLostHandler()();
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromStdString(e.what()), QStringLiteral("错误"),
                           MessageIcon::Error);
        } catch (...) {
            ShowMessageBox(QStringLiteral("发生未知错误，操作未能完成。"), QStringLiteral("错误"),
                           MessageIcon::Error);
        }
    } catch (...) {
        // Not even the message could be shown: the work has ended all the same.
    }
}

} // namespace ko::client
