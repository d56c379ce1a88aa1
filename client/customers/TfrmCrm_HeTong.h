/*
 * Declares the contract edit window. Each of its public control pointers is set once in the
 * constructor and shows one contract column under the name given to it there.
 */
#pragma once

#include "client/customers/FollowUpEdit.h"

namespace ko::client {

class DbDateEdit;
class DbEdit;
class DbMemo;
class DbNumberEdit;

/// The edit window of a customer's contracts (合同管理).
class TfrmCrm_HeTong : public FollowUpEdit
{
    Q_OBJECT
public:
    explicit TfrmCrm_HeTong(QWidget *parent = nullptr);

    DbEdit *RzDBEdit_bargainname;
    DbDateEdit *RzDBDateTimeEdit_bargaindate;
    DbNumberEdit *RzDBEdit_bargainmoney;
    DbEdit *RzDBEdit_filepath;
    DbNumberEdit *RzDBEdit_balancemoney;
    DbEdit *RzDBEdit_people;
    DbEdit *RzDBEdit_finish;
    DbMemo *RzDBMemo_remark;
};

} // namespace ko::client
