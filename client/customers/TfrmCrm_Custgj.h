#pragma once

#include "client/customers/FollowUpEdit.h"

namespace ko::client {

class DbComboBox;
class DbDateEdit;
class DbEdit;

/// The edit window of a customer's follow-ups (客户跟进).
class TfrmCrm_Custgj : public FollowUpEdit
{
    Q_OBJECT
public:
    explicit TfrmCrm_Custgj(QWidget *parent = nullptr);

    DbDateEdit *RzDBDateTimeEdit_lasttime;
    DbEdit *RzDBEdit_people;
    DbDateEdit *RzDBDateTimeEdit_selltime;
    DbComboBox *KHJD;
    DbComboBox *KHZT;
};

} // namespace ko::client
