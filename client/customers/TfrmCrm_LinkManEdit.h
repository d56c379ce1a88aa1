/*
 * Declares the contact edit window. Its control pointers are filled in by its constructor, one for
 * each contact column, and RzDBEdit_QC shows the owning customer's company.
 */
#pragma once

#include "client/customers/FollowUpEdit.h"

namespace ko::client {

class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbMemo;

/// The edit window of a customer's contacts (联系人).
class TfrmCrm_LinkManEdit : public FollowUpEdit
{
    Q_OBJECT
public:
    explicit TfrmCrm_LinkManEdit(QWidget *parent = nullptr);

    DbEdit *RzDBEdit_ContactName;
    DbDateEdit *RzDBDateTimeEdit_Birthday;
    DbEdit *RzDBEdit_QC;
    DbEdit *RzDBEdit_Mobile;
    DbEdit *RzDBEdit_Tel;
    DbEdit *RzDBEdit_Email;
    DbEdit *RzDBEdit_Fax;
    DbEdit *RzDBEdit_HomeTel;
    DbEdit *RzDBEdit_PostCode;
    DbComboBox *ZW;
    DbEdit *RzDBEdit_Address;
    DbMemo *RzDBMemo_introduce;
};

} // namespace ko::client
