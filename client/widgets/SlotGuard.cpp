#include "client/widgets/SlotGuard.h"

#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SilentAbort.h"

#include <QString>

#include <exception>

namespace ko::client {

void showSlotError() noexcept
{
    try {
        try {
            throw;
        } catch (const SilentAbort &) {
        } catch (const std::exception &e) {
            showErrorBox(e);
        } catch (...) {
            ShowMessageBox(QStringLiteral("发生未知错误，操作未能完成。"), QStringLiteral("错误"),
                           MessageIcon::Error);
        }
    } catch (...) {
        // Not even the message could be shown: the work has ended all the same.
    }
}

} // namespace ko::client
