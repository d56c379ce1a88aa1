/*
 * Builds the sales opportunity editor. The customer name runs across the top and is shown only.
 * Below it come the completion date and the product list, the expected amount and the salesman,
 * and the opportunity stage and expected probability. Only CompleteDate is handed to FollowUpEdit.
 */
#include "client/customers/TfrmCrm_SaleChance.h"

#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbNumberEdit.h"

namespace ko::client {

TfrmCrm_SaleChance::TfrmCrm_SaleChance(QWidget *parent)
    : FollowUpEdit("frmCrm_SaleChance", {"CompleteDate"}, parent)
{
    setClientSize(600, 204);
    RzDBEdit_QC = addControl<DbEdit>("RzDBEdit_QC", "客户名称", "QC", 0, 0, 2);
    showOnly(*RzDBEdit_QC);
    RzDBDateTimeEdit_CompleteDate = addControl<DbDateEdit>("RzDBDateTimeEdit_CompleteDate",
                                                           "完成日期", "CompleteDate", 1, 0);
    RzDBEdit_Product = addControl<DbEdit>("RzDBEdit_Product", "产品列表", "Product", 1, 1);
    RzDBEdit_ExceptMoney
            = addControl<DbNumberEdit>("RzDBEdit_ExceptMoney", "预期金额", "ExceptMoney", 2, 0);
    // This window binds "People" with a capital P, while the follow-up and contract windows bind
    // "people".
    RzDBEdit_people = addControl<DbEdit>("RzDBEdit_people", "业务员", "People", 2, 1);
    JHJD = addControl<DbComboBox>("JHJD", "机会阶段", "OppLevel", 3, 0);
    YQJL = addControl<DbComboBox>("YQJL", "预期机率", "ProChance", 3, 1);
}

} // namespace ko::client
