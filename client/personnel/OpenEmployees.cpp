/*
 * Shows the employee form modally; the unique_ptr deletes it once ExecModalForm returns.
 */
#include "client/personnel/OpenEmployees.h"

#include "client/personnel/TfrmEemployee.h"
#include "client/widgets/ModalForms.h"

#include <memory>

namespace ko::client {

void OpenEmployees(QWidget *parent)
{
    auto form = std::make_unique<TfrmEemployee>(parent);
    ExecModalForm(*form);
}

} // namespace ko::client
