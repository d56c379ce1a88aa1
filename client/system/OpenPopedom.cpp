/*
 * Builds the rights screen under a wait cursor that ends before the screen is shown modally. The
 * unique_ptr frees the screen on return.
 */
#include "client/system/OpenPopedom.h"

#include "client/system/TfrmPopedom.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/WaitCursor.h"

#include <memory>

namespace ko::client {

void OpenPopedom(QWidget *parent)
{
    std::unique_ptr<TfrmPopedom> form;
    {
        WaitCursor busy;
        form = std::make_unique<TfrmPopedom>(parent);
    }
    ExecModalForm(*form);
}

} // namespace ko::client
