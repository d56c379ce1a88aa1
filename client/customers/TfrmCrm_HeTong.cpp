/*
 * Builds the contract editor over five rows: name and date, amount and storage path, settled
 * amount and salesman, and then the completion note and the remark, each spanning both columns.
 * Both amounts use number edits, and only bargaindate is handed to FollowUpEdit.
 */
#include "client/customers/TfrmCrm_HeTong.h"

#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"

namespace ko::client {

TfrmCrm_HeTong::TfrmCrm_HeTong(QWidget *parent)
    : FollowUpEdit("frmCrm_HeTong", {"bargaindate"}, parent)
{
    setClientSize(600, 290);
    RzDBEdit_bargainname
            = addControl<DbEdit>("RzDBEdit_bargainname", "合同名称", "bargainname", 0, 0);
    RzDBDateTimeEdit_bargaindate = addControl<DbDateEdit>("RzDBDateTimeEdit_bargaindate",
                                                          "合同日期", "bargaindate", 0, 1);
    RzDBEdit_bargainmoney
            = addControl<DbNumberEdit>("RzDBEdit_bargainmoney", "合同金额", "bargainmoney", 1, 0);
    RzDBEdit_filepath = addControl<DbEdit>("RzDBEdit_filepath", "存放路径", "filepath", 1, 1);
    RzDBEdit_balancemoney
            = addControl<DbNumberEdit>("RzDBEdit_balancemoney", "已结金额", "balancemoney", 2, 0);
    RzDBEdit_people = addControl<DbEdit>("RzDBEdit_people", "业务员", "people", 2, 1);
    RzDBEdit_finish = addControl<DbEdit>("RzDBEdit_finish", "完成情况", "finish", 3, 0, 2);
    RzDBMemo_remark = addControl<DbMemo>("RzDBMemo_remark", "合同说明", "remark", 4, 0, 2);
}

} // namespace ko::client
