/*
 * Builds the contact editor over eight rows: name and birthday, the customer's company across both
 * columns, phones, e-mail and fax, QQ and post code, then position, address and remark.
 * FollowUpEdit gets an empty field list here, even though Birthday is a date edit.
 */
#include "client/customers/TfrmCrm_LinkManEdit.h"

#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbMemo.h"

namespace ko::client {

TfrmCrm_LinkManEdit::TfrmCrm_LinkManEdit(QWidget *parent)
    : FollowUpEdit("frmCrm_LinkManEdit", {}, parent)
{
    setClientSize(600, 330);
    RzDBEdit_ContactName = addControl<DbEdit>("RzDBEdit_ContactName", "姓名", "ContactName", 0, 0);
    RzDBDateTimeEdit_Birthday
            = addControl<DbDateEdit>("RzDBDateTimeEdit_Birthday", "生日", "Birthday", 0, 1);
    // The company is the customer's: shown here, kept in the customer's own record.
    RzDBEdit_QC = addControl<DbEdit>("RzDBEdit_QC", "公司", "QC", 1, 0, 2);
    // The sales opportunity window treats its 客户名称 box the same way.
    showOnly(*RzDBEdit_QC);
    RzDBEdit_Mobile = addControl<DbEdit>("RzDBEdit_Mobile", "手机", "Mobile", 2, 0);
    RzDBEdit_Tel = addControl<DbEdit>("RzDBEdit_Tel", "电话", "Tel", 2, 1);
    RzDBEdit_Email = addControl<DbEdit>("RzDBEdit_Email", "电子邮件", "Email", 3, 0);
    RzDBEdit_Fax = addControl<DbEdit>("RzDBEdit_Fax", "传真", "Fax", 3, 1);
    // The stored HomeTel column is shown under the caption 腾讯QQ, so its field name and its label
    // differ.
    RzDBEdit_HomeTel = addControl<DbEdit>("RzDBEdit_HomeTel", "腾讯QQ", "HomeTel", 4, 0);
    RzDBEdit_PostCode = addControl<DbEdit>("RzDBEdit_PostCode", "邮编", "PostCode", 4, 1);
    ZW = addControl<DbComboBox>("ZW", "职务", "sPosition", 5, 0);
    RzDBEdit_Address = addControl<DbEdit>("RzDBEdit_Address", "地址", "Address", 6, 0, 2);
    RzDBMemo_introduce = addControl<DbMemo>("RzDBMemo_introduce", "备注", "introduce", 7, 0, 2);
}

} // namespace ko::client
