/*
 * Builds the after-sale visit editor. The visit date and the visitor share the first row, the
 * visit content spans both columns on the second row, and the result choice sits below. Each
 * control is bound to the field named in its call.
 */
#include "client/customers/TfrmCrm_CustVisitEdit.h"

#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbMemo.h"

namespace ko::client {

TfrmCrm_CustVisitEdit::TfrmCrm_CustVisitEdit(QWidget *parent)
    : FollowUpEdit("frmCrm_CustVisitEdit", {"visittime"}, parent)
{
    setClientSize(600, 260);
    RzDBDateTimeEdit_visittime
            = addControl<DbDateEdit>("RzDBDateTimeEdit_visittime", "回访日期", "visittime", 0, 0);
    RzDBEdit_personnel = addControl<DbEdit>("RzDBEdit_personnel", "回访人员", "personnel", 0, 1);
    RzDBMemo_visitcontent
            = addControl<DbMemo>("RzDBMemo_visitcontent", "回访内容", "visitcontent", 1, 0, 2);
    HFJE = addControl<DbComboBox>("HFJE", "回访结果", "visitresult", 2, 0);
}

} // namespace ko::client
