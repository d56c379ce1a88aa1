/*
 * Opens TfrmVipLevel modally through the shared helper, passing the caption along as its hint.
 */
#include "client/customers/OpenVipLevel.h"

#include "client/customers/TfrmVipLevel.h"
#include "client/widgets/ModalForms.h"

namespace ko::client {

void OpenVipLevel(const QString &caption)
{
    ShowModalFormWithHint<TfrmVipLevel>(caption);
}

} // namespace ko::client
