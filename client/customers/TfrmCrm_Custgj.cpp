/*
 * Builds the follow-up editor. The last contact date and the salesman share a row, the last sale
 * date stands alone on the second row, and the customer phase and state share the third. Both
 * dates are handed to FollowUpEdit.
 */
#include "client/customers/TfrmCrm_Custgj.h"

#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"

namespace ko::client {

TfrmCrm_Custgj::TfrmCrm_Custgj(QWidget *parent)
    : FollowUpEdit("frmCrm_Custgj", {"lasttime", "selltime"}, parent)
{
    setClientSize(600, 204);
    RzDBDateTimeEdit_lasttime
            = addControl<DbDateEdit>("RzDBDateTimeEdit_lasttime", "最后联系日期", "lasttime", 0, 0);
    RzDBEdit_people = addControl<DbEdit>("RzDBEdit_people", "业务员", "people", 0, 1);
    RzDBDateTimeEdit_selltime
            = addControl<DbDateEdit>("RzDBDateTimeEdit_selltime", "最后销售日期", "selltime", 1, 0);
    KHJD = addControl<DbComboBox>("KHJD", "客户阶段", "custphase", 2, 0);
    KHZT = addControl<DbComboBox>("KHZT", "客户状态", "custstate", 2, 1);
}

} // namespace ko::client
