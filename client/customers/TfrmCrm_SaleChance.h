#pragma once

#include "client/customers/FollowUpEdit.h"

namespace ko::client {

class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbNumberEdit;

/// The edit window of a customer's sales opportunities (销售机会).
class TfrmCrm_SaleChance : public FollowUpEdit
{
    Q_OBJECT
public:
    explicit TfrmCrm_SaleChance(QWidget *parent = nullptr);

    DbEdit *RzDBEdit_QC;
    DbDateEdit *RzDBDateTimeEdit_CompleteDate;
    DbEdit *RzDBEdit_Product;
    DbNumberEdit *RzDBEdit_ExceptMoney;
    DbEdit *RzDBEdit_people;
    DbComboBox *JHJD;
    DbComboBox *YQJL;
};

} // namespace ko::client
