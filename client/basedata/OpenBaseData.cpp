/*
 * Opens the three base-data windows modally, each returning the modal helper's result; the
 * base-data window is opened with the customer hint.
 */
#include "client/basedata/OpenBaseData.h"

#include "client/basedata/TDepartFrm.h"
#include "client/basedata/TPub_ProjectFrm.h"
#include "client/basedata/TfrmDq.h"
#include "client/widgets/ModalForms.h"

namespace ko::client {

bool OpenPub_ProjectFrm()
{
    return ShowModalFormWithHint<TPub_ProjectFrm>(TPub_ProjectFrm::CustomerHint);
}

bool OpenDepartFrm()
{
    return ShowModalForm<TDepartFrm>();
}

bool OpenDqFrm()
{
    return ShowModalForm<TfrmDq>();
}

} // namespace ko::client
