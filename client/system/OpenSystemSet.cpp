#include "client/system/OpenSystemSet.h"

#include "client/system/TSystemSetFrm.h"
#include "client/widgets/WaitCursor.h"

#include <memory>

namespace ko::client {

bool OpenSystemSet(QWidget *parent)
{
    std::unique_ptr<TSystemSetFrm> form;
    {
        WaitCursor busy;
        form = std::make_unique<TSystemSetFrm>(parent);
    }
    // No mode: the window changes the one company row.
    return form->ShowEdit(QString()) == 1;
}

} // namespace ko::client
