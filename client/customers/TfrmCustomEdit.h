#pragma once

#include "client/forms/TfrmComEdit.h"

#include <QString>

class QCheckBox;
class QToolButton;

namespace ko::client {

class DataSource;
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbLookupComboBox;
class DbMemo;
class DbNumberEdit;
class DbPickList;

/// Adds and changes customers: the rows of the list it is opened over, on three pages (basic,
/// detailed and bank data), with the region and member level chosen from their lists and the
/// customer's amounts read back from the server after each save.
class TfrmCustomEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 600;
    static constexpr int ClientHeight = 340;
    /// The fixed entries of 价格等级; a new customer gets the first.
    static const QStringList &PriceLevels();

    /// Binds every control to `customers` (the data source of the customer list); opens the
    /// member levels when they are closed.
    explicit TfrmCustomEdit(DataSource &customers, QWidget *parent = nullptr);

    // Page 基本信息 (RzDBEdit_ID of the base edits 编号).
    DbEdit *RzDBEdit_Name = nullptr;
    DbEdit *RzDBEdit_QC = nullptr;
    DbLookupComboBox *RzDBLookupComboBox_DQ = nullptr;
    QToolButton *btnDq = nullptr;
    DbEdit *RzDBEdit_LXR = nullptr;
    DbEdit *RzDBEdit_DH = nullptr;
    DbEdit *RzDBEdit_CZ = nullptr;
    DbEdit *RzDBEdit_DY = nullptr;
    DbEdit *RzDBEdit_YB = nullptr;
    DbEdit *RzDBEdit_WZ = nullptr;
    DbEdit *RzDBEdit_DZ = nullptr;
    DbCheckBox *RzDBCheckBox_ZT = nullptr;
    DbLookupComboBox *RzDBLookupComboBox_Level = nullptr;
    QToolButton *btnVipLevel = nullptr;
    DbPickList *RzDBComboBox_PriceLevel = nullptr;
    // Page 详细信息: each box is named after its classification.
    QWidget *TabSheet_XXXX = nullptr;
    DbComboBox *KHLY = nullptr;
    DbComboBox *KHZT = nullptr;
    DbComboBox *XYDJ = nullptr;
    // Page 银行信息.
    QWidget *TabSheet_YHXX = nullptr;
    DbEdit *RzDBEdit_KHYH = nullptr;
    DbEdit *RzDBEdit_YHZH = nullptr;
    DbEdit *RzDBEdit_NSH = nullptr;
    DbNumberEdit *RzDBEdit_XYED = nullptr;
    DbMemo *RzDBMemo_BZ = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;
    void sDataChange(Field *field) override;
    void SetDuplicateValue() override;
    void MyAfterApplyUpdates() override;

private:
    void buildBasicPage(DataSource &customers);
    void buildDetailPage(DataSource &customers);
    void buildBankPage(DataSource &customers);
    void setBasicTabOrder();
    /// 全称 takes the short name when it is left empty.
    void copyNameToFullName();
    void btnVipLevelClick();

    /// Shown with its handlers in place: the edit is the window's.
    bool m_editing = false;
};

/// Opens the customer window modally over the current row of `customers` ("A" adds a customer
/// at the end, "M" changes the current one); 1 when it was closed by 确定 after a save, else 0.
int OpenCustomEdit(QWidget *owner, DataSource &customers, const QString &mode);

} // namespace ko::client
