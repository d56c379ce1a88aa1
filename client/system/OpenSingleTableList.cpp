/*
 * Builds the single-table list under a wait cursor, configures it with everything but the date
 * column, and shows it modally. The unique_ptr frees it on return.
 */
#include "client/system/OpenSingleTableList.h"

#include "client/system/TRs_SingleFrm.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/WaitCursor.h"

#include <memory>

namespace ko::client {

void OpenSingleTableList(QWidget *parent, ClientDataSet &dataSet, const QString &caption,
                         const QString &tableName, const QString &, const QString &queryTable)
{
    std::unique_ptr<TRs_SingleFrm> form;
    {
        WaitCursor busy;
        form = std::make_unique<TRs_SingleFrm>(parent);
    }
    form->Configure(dataSet, caption, tableName, queryTable);
    ExecModalForm(*form);
}

} // namespace ko::client
