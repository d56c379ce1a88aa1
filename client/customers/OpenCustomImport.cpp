/*
 * Opens TfrmCustomImport through the shared modal-form helper and passes its boolean result
 * straight back.
 */
#include "client/customers/OpenCustomImport.h"

#include "client/customers/TfrmCustomImport.h"
#include "client/widgets/ModalForms.h"

namespace ko::client {

bool OpenCustomImport()
{
    return ShowModalForm<TfrmCustomImport>();
}

} // namespace ko::client
