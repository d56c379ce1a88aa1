#pragma once

#include "client/forms/TfrmComEdit.h"

#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ko::client {

class DbCheckBox;
class DbEdit;
class DbNumberEdit;
class DbPickList;

/// The system settings: the company's one row of CompanyInfo (name and contact data, document
/// options, audit levels, page margins, item attribute captions), the default date range of
/// document lists kept on this computer, and the way to the print templates. A change of the
/// audit levels rewrites the bills' audit items of the rights system.
class TSystemSetFrm : public TfrmComEdit
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 660;
    static constexpr int ClientHeight = 330;

    explicit TSystemSetFrm(QWidget *parent = nullptr);

    /// The number of audit levels the row had when the window opened.
    int OpenedAuditNum() const { return m_openedAuditNum; }

    // Page 基本信息.
    DbEdit *RzDBEdit_CompanyName = nullptr;
    DbEdit *RzDBEdit_LawMan = nullptr;
    DbEdit *RzDBEdit_Address = nullptr;
    DbEdit *RzDBEdit_PostCode = nullptr;
    DbEdit *RzDBEdit_Tel = nullptr;
    DbEdit *RzDBEdit_Fax = nullptr;
    DbEdit *RzDBEdit_Email = nullptr;
    // Page 单据.
    QWidget *TabSheet_Bill = nullptr;
    DbCheckBox *RzDBCheckBox_IsOrderKC = nullptr;
    DbPickList *RzDBComboBox_AuditNum = nullptr;
    DbCheckBox *RzDBCheckBox_DataRights = nullptr;
    DbNumberEdit *RzDBEdit_ZK = nullptr;
    DbCheckBox *RzDBCheckBox_IsFSCK = nullptr;
    QGroupBox *RadioGroup_DateRange = nullptr;
    QButtonGroup *DateRangeChoices = nullptr;
    QSpinBox *RzSpinEdit_Day = nullptr;
    QComboBox *RzComboBox_KJQJ = nullptr;
    // Page 打印设置: top, bottom, left, right, header, footer.
    QWidget *TabSheet_Print = nullptr;
    std::array<QLineEdit *, 6> MarginEdits{};
    QPushButton *btnPrintModal = nullptr;
    // Page 货品属性.
    QWidget *TabSheet_ItemAttributes = nullptr;
    std::array<DbEdit *, 5> RzDBEdit_HP_SX{};

protected:
    void FormShow() override;
    void btnOk_NewClick() override;
    void MyAfterApplyUpdates() override;

private:
    void buildBasicPage(DataSource &company);
    void buildBillPage(DataSource &company);
    void buildDateRange(QGroupBox &box);
    void buildPrintPage();
    void buildAttributePage(DataSource &company);
    void loadOptions();
    void saveOptions();
    void chooseRange(int index);
    void openPrintModals();

    int m_openedAuditNum = 0;
    /// Set while 确定 saves: the work after the save belongs to it alone.
    bool m_saving = false;
};

} // namespace ko::client
