/*
 * The user list lives on the stack, so it is freed when the modal call returns.
 */
#include "client/system/OpenSysUser.h"

#include "client/system/TfrmSysUser.h"
#include "client/widgets/ModalForms.h"

namespace ko::client {

void OpenSysUser(QWidget *parent)
{
    TfrmSysUser form(parent);
    ExecModalForm(form);
}

} // namespace ko::client
