#pragma once

#include "client/customers/FollowUpEdit.h"

namespace ko::client {

class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbMemo;

/// The edit window of a customer's after-sale visits (售后回访).
class TfrmCrm_CustVisitEdit : public FollowUpEdit
{
    Q_OBJECT
public:
    explicit TfrmCrm_CustVisitEdit(QWidget *parent = nullptr);

    DbDateEdit *RzDBDateTimeEdit_visittime;
    DbEdit *RzDBEdit_personnel;
    DbMemo *RzDBMemo_visitcontent;
    DbComboBox *HFJE;
};

} // namespace ko::client
