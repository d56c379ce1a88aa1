/*
 * Edits the company's single settings row and, beside it, this computer's date-range options, on
 * four tab pages built by the constructor. FormShow loads the local options first, then lets the
 * base open the row, then remembers the row's audit level count and spreads the stored margin
 * string over the six margin edits. 确定 writes the margins back into the row and refuses a changed
 * level count while Inv_ItemList holds rows. Otherwise it runs the base save with m_saving set.
 * MyAfterApplyUpdates then, for that save only, rewrites the audit levels if their count changed,
 * writes the local file and asks the user to log in again.
 */
#include "client/system/TSystemSetFrm.h"

#include "client/data/ClientDataSet.h"
#include "client/data/ScopedValue.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/dbwidgets/DbPickList.h"
#include "client/forms/EditPageLayout.h"
#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "client/session/TmpQueries.h"
#include "client/system/AuditLevels.h"
#include "client/system/OpenSingleTableList.h"
#include "client/system/PageMargins.h"
#include "client/system/SystemSetOptions.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"
#include "shared/Error.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ko::client {

namespace {

constexpr const char *AuditedBillsText
        = "重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！";
constexpr const char *SavedText = "修改系统设置后，请关闭软件重新登录！";

QStringList numbers(int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QString::number(n);
    return out;
}

} // namespace

TSystemSetFrm::TSystemSetFrm(QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName("SystemSetFrm");
    setWindowTitle("系统设置");
    setClientSize(ClientWidth, ClientHeight);
    // One data source binds every company control on the basic, bill and attribute pages.
    DataSource &company = Data().dataSource("sCompanyInfo");
    // The window changes the one company row: no other row to move to, none to add.
    for (QPushButton *b : {btnPrior_New, btnNext_New, btnInsert_New}) {
        b->setVisible(false);
        b->setEnabled(false);
    }
    // OK and Cancel are placed at fixed heights, 28 and 60, in their column.
    btnOk_New->move(btnOk_New->x(), 28);
    btnCancel_New->move(btnCancel_New->x(), 60);

    buildBasicPage(company);
    buildBillPage(company);
    buildPrintPage();
    buildAttributePage(company);
}

void TSystemSetFrm::buildBasicPage(DataSource &company)
{
    RzDBEdit_ID->bind(&company, "fAccountID");
    // The account ID stays bound to its field but is never shown.
    RzDBEdit_ID->setVisible(false);
    QGridLayout &grid = *editPageGrid(*TabSheet_JBXX);
    RzDBEdit_CompanyName
            = boundControl(new DbEdit, "RzDBEdit_CompanyName", company, "fCompanyName");
    RzDBEdit_LawMan = boundControl(new DbEdit, "RzDBEdit_LawMan", company, "fLawMan");
    RzDBEdit_Address = boundControl(new DbEdit, "RzDBEdit_Address", company, "fAddress");
    // The postal code has its home in fWhich, the fax number in fPostCode.
    RzDBEdit_PostCode = boundControl(new DbEdit, "RzDBEdit_PostCode", company, "fWhich");
    RzDBEdit_Tel = boundControl(new DbEdit, "RzDBEdit_Tel", company, "fTel");
    RzDBEdit_Fax = boundControl(new DbEdit, "RzDBEdit_Fax", company, "fPostCode");
    RzDBEdit_Email = boundControl(new DbEdit, "RzDBEdit_Email", company, "fEmail");
    addCaptionedRow(grid, "企业名称：", RzDBEdit_CompanyName, 0, 0, 3);
    addCaptionedRow(grid, "联系人：", RzDBEdit_LawMan, 1, 0);
    addCaptionedRow(grid, "邮政编码：", RzDBEdit_PostCode, 1, 2);
    addCaptionedRow(grid, "联系地址：", RzDBEdit_Address, 2, 0, 3);
    addCaptionedRow(grid, "联系电话：", RzDBEdit_Tel, 3, 0);
    addCaptionedRow(grid, "传真：", RzDBEdit_Fax, 3, 2);
    addCaptionedRow(grid, "电子信箱：", RzDBEdit_Email, 4, 0, 3);
    // Columns 1 and 3 take the spare width and the empty row 5 takes the spare height, which keeps
    // the rows at the top.
    grid.setColumnStretch(1, 1);
    grid.setColumnStretch(3, 1);
    grid.setRowStretch(5, 1);
}

void TSystemSetFrm::buildBillPage(DataSource &company)
{
    TabSheet_Bill = new QWidget;
    TabSheet_Bill->setObjectName("TabSheet_Bill");
    RzPageClient->addTab(TabSheet_Bill, "单据");
    auto *page = new QHBoxLayout(TabSheet_Bill);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(12);

    auto *left = new QGridLayout;
    left->setVerticalSpacing(8);
    auto *stock = new QGroupBox("影响库存单据设置");
    stock->setObjectName("GroupBox_Stock");
    auto *stockLayout = new QVBoxLayout(stock);
    RzDBCheckBox_IsOrderKC = boundControl(new DbCheckBox("销售订单影响库存"),
                                          "RzDBCheckBox_IsOrderKC", company, "fIsOrderKC");
    stockLayout->addWidget(RzDBCheckBox_IsOrderKC);
    left->addWidget(stock, 0, 0, 1, 3);

    // The choices are the texts "1" up to AuditLevels::MaxLevels; for example, numbers(1, 3) gives
    // "1", "2", "3".
    RzDBComboBox_AuditNum = boundControl(new DbPickList(numbers(1, AuditLevels::MaxLevels)),
                                         "RzDBComboBox_AuditNum", company, "fAuditNum");
    addCaptionedRow(*left, "多层审核", RzDBComboBox_AuditNum, 1, 0);
    left->addWidget(new QLabel("重审核"), 1, 2);

    RzDBCheckBox_DataRights = boundControl(new DbCheckBox("启用数据权限"),
                                           "RzDBCheckBox_DataRights", company, "fBoolean2");
    left->addWidget(RzDBCheckBox_DataRights, 2, 0, 1, 3);
    RzDBEdit_ZK = boundControl(new DbNumberEdit, "RzDBEdit_ZK", company, "fZK");
    addCaptionedRow(*left, "统一折扣", RzDBEdit_ZK, 3, 0);
    RzDBCheckBox_IsFSCK = boundControl(new DbCheckBox("不允许负库存"), "RzDBCheckBox_IsFSCK",
                                       company, "fIsFSCK");
    addCaptionedRow(*left, "出库", RzDBCheckBox_IsFSCK, 4, 0, 2);
    left->setRowStretch(5, 1);
    left->setColumnStretch(1, 1);
    // Spare width is shared 2 to 3 between the left column and the date range group.
    page->addLayout(left, 2);

    RadioGroup_DateRange = new QGroupBox("单据总表默认日期范围设置");
    RadioGroup_DateRange->setObjectName("RadioGroup_DateRange");
    buildDateRange(*RadioGroup_DateRange);
    page->addWidget(RadioGroup_DateRange, 3);
}

void TSystemSetFrm::buildDateRange(QGroupBox &box)
{
    auto *rows = new QVBoxLayout(&box);
    // Buttons get IDs 0 to 4 in the order of choices. These are the same numbers as
    // SystemSetOptions::Range, so a checked ID is stored as ItemIndex unchanged.
    DateRangeChoices = new QButtonGroup(this);
    RzSpinEdit_Day = new QSpinBox;
    RzSpinEdit_Day->setObjectName("RzSpinEdit_Day");
    // Same bounds that Load accepts for Day, so a loaded value always fits.
    RzSpinEdit_Day->setRange(1, SystemSetOptions::MaxDays);
    RzComboBox_KJQJ = new QComboBox;
    RzComboBox_KJQJ->setObjectName("RzComboBox_KJQJ");
    // Items "1" to "31" match the range Load accepts for KJQJ, so findText in loadOptions finds
    // any loaded value.
    RzComboBox_KJQJ->addItems(numbers(1, SystemSetOptions::MaxPeriodDay));

    struct Choice
    {
        const char *text;
        QWidget *input;
        const char *after;
    };
    const Choice choices[] = {
            {"当日", nullptr, nullptr},
            {"当月", nullptr, nullptr},
            {"当日前", RzSpinEdit_Day, "天"},
            {"时间由上月", RzComboBox_KJQJ, "号 至 本月一个会计期间时间"},
            {"所有", nullptr, nullptr},
    };
    int id = 0;
    for (const Choice &c : choices) {
        auto *line = new QHBoxLayout;
        auto *radio = new QRadioButton(QString::fromUtf8(c.text));
        radio->setObjectName(QStringLiteral("RadioDateRange%1").arg(id));
        DateRangeChoices->addButton(radio, id++);
        line->addWidget(radio);
        if (c.input) {
            line->addWidget(c.input);
            line->addWidget(new QLabel(QString::fromUtf8(c.after)));
        }
        line->addStretch(1);
        rows->addLayout(line);
    }
    rows->addStretch(1);
    // idClicked comes only from clicks, not from setChecked, so loadOptions calls chooseRange
    // itself.
    connect(DateRangeChoices, &QButtonGroup::idClicked, this,
            guarded(this, &TSystemSetFrm::chooseRange));
}

void TSystemSetFrm::buildPrintPage()
{
    TabSheet_Print = new QWidget;
    TabSheet_Print->setObjectName("TabSheet_Print");
    RzPageClient->addTab(TabSheet_Print, "打印设置");
    auto *page = new QVBoxLayout(TabSheet_Print);
    page->setContentsMargins(12, 12, 12, 12);

    auto *margins = new QGroupBox("页边距");
    margins->setObjectName("GroupBox_Margins");
    auto *grid = new QGridLayout(margins);
    // This order fixes the order of MarginEdits, which FormShow and btnOk_NewClick pair by index
    // with the PageMargins list.
    const char *captions[PageMargins::Count] = {"上", "下", "左", "右", "页眉", "页脚"};
    const char *names[PageMargins::Count] = {"RzEdit_Top",   "RzEdit_Bottom", "RzEdit_Left",
                                             "RzEdit_Right", "RzEdit_Header", "RzEdit_Footer"};
    // For i = 3 (right) the row is 1 and the column 2; for i = 4 (header) the row is 2 and the
    // column 0.
    for (int i = 0; i < PageMargins::Count; ++i) {
        auto *edit = new QLineEdit;
        edit->setObjectName(names[i]);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setValidator(PageMargins::NumberValidator(edit));
        MarginEdits[std::size_t(i)] = edit;
        // Two to a line: top and bottom, left and right, header and footer.
        addCaptionedRow(*grid, captions[i], edit, i / 2, (i % 2) * 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    page->addWidget(margins);

    auto *templates = new QGroupBox("打印模板设置");
    templates->setObjectName("GroupBox_PrintModal");
    auto *row = new QHBoxLayout(templates);
    btnPrintModal = new QPushButton("设置打印模板");
    btnPrintModal->setObjectName("btnPrintModal");
    connect(btnPrintModal, &QPushButton::clicked, this,
            guarded(this, &TSystemSetFrm::openPrintModals));
    row->addWidget(btnPrintModal);
    row->addStretch(1);
    page->addWidget(templates);
    page->addStretch(1);
}

void TSystemSetFrm::buildAttributePage(DataSource &company)
{
    TabSheet_ItemAttributes = new QWidget;
    TabSheet_ItemAttributes->setObjectName("TabSheet_ItemAttributes");
    RzPageClient->addTab(TabSheet_ItemAttributes, "货品属性");
    QGridLayout &grid = *editPageGrid(*TabSheet_ItemAttributes);
    for (int i = 0; i < int(RzDBEdit_HP_SX.size()); ++i) {
        // i = 0 gives field HP_SX1 and object name RzDBEdit_HP_SX1, and so on up to HP_SX5.
        const QString field = QStringLiteral("HP_SX%1").arg(i + 1);
        auto *edit = new DbEdit;
        edit->setObjectName("RzDBEdit_" + field);
        edit->bind(&company, field);
        RzDBEdit_HP_SX[std::size_t(i)] = edit;
        // The first three attributes hold text, the last two numbers.
        const QString caption
                = QStringLiteral("货品属性%1%2：")
                          .arg(i + 1)
                          .arg(i < 3 ? QStringLiteral("(字符类型)") : QStringLiteral("(数字类型)"));
        auto *label = new QLabel(caption);
        label->setBuddy(edit);
        grid.addWidget(label, i, 0);
        grid.addWidget(edit, i, 1);
    }
    grid.setColumnStretch(1, 1);
    // Row 5, just past the last edit, takes the spare height.
    grid.setRowStretch(int(RzDBEdit_HP_SX.size()), 1);
}

void TSystemSetFrm::FormShow()
{
    // The local file is read before the base shows the row and does not depend on it.
    loadOptions();
    TfrmComEdit::FormShow();
    ClientDataSet &ds = *EditDataSet;
    // Kept so that btnOk_NewClick and MyAfterApplyUpdates can tell whether the user changed the
    // level count.
    m_openedAuditNum = int(ds.fieldByName("fAuditNum").asInteger());
    const QStringList margins = PageMargins::FromStored(
            QString::fromStdString(ds.fieldByName("fExcelPageSetup").asString()));
    // margins[i] goes to the edit with the same index: top, bottom, left, right, header, footer.
    for (int i = 0; i < PageMargins::Count; ++i)
        MarginEdits[std::size_t(i)]->setText(margins[i]);
}

void TSystemSetFrm::loadOptions()
{
    const SystemSetOptions options = SystemSetOptions::Load();
    // button() returns null for an ID without a button, leaving no choice checked. Load already
    // keeps ItemIndex within 0 to 4.
    if (QAbstractButton *choice = DateRangeChoices->button(options.ItemIndex))
        choice->setChecked(true);
    RzSpinEdit_Day->setValue(options.Day);
    // findText returns -1 for text not in the list, and max turns that into the first item, "1". A
    // loaded "5" lands on index 4.
    RzComboBox_KJQJ->setCurrentIndex(std::max(0, RzComboBox_KJQJ->findText(options.KJQJ)));
    // Enables only the input that the chosen range uses: 2 enables the day count, 3 the day of the
    // month, and any other value neither.
    chooseRange(options.ItemIndex);
}

void TSystemSetFrm::chooseRange(int index)
{
    RzSpinEdit_Day->setEnabled(index == SystemSetOptions::DaysBefore);
    RzComboBox_KJQJ->setEnabled(index == SystemSetOptions::FromLastMonth);
}

void TSystemSetFrm::saveOptions()
{
    SystemSetOptions options;
    // checkedId is -1 when no button is checked; that is stored as 0, Today.
    options.ItemIndex = std::max(0, DateRangeChoices->checkedId());
    options.Day = RzSpinEdit_Day->value();
    options.KJQJ = RzComboBox_KJQJ->currentText();
    // An unwritable file raises an Error naming the path, at a point where the company row is
    // already stored.
    if (!options.Save())
        throw Error("无法写入本机的系统设置文件：" + SystemSetOptions::Path().toStdString());
}

void TSystemSetFrm::openPrintModals()
{
    // The table and the query table are both Pub_PrintModal, so the list keeps its date filter
    // hidden.
    OpenSingleTableList(this, Data().dataSet("Pub_PrintModal"), "打印模板设置", "Pub_PrintModal",
                        "RQ", "Pub_PrintModal");
}

void TSystemSetFrm::btnOk_NewClick()
{
    if (!EditDataSet)
        throw Error("The settings window has no company row");
    ClientDataSet &ds = *EditDataSet;
    // The row is put in edit mode so the margin field can be set even when nothing else changed.
    if (!ds.editing())
        ds.edit();
    QStringList margins;
    for (const QLineEdit *edit : MarginEdits)
        margins << edit->text();
    ds.fieldByName("fExcelPageSetup").setAsString(PageMargins::ToStored(margins).toStdString());

    // Items granted for levels that no longer exist would leave audited bills nobody may
    // take back; a failing count (no such table) stops the save with its error.
    const int levels = int(ds.fieldByName("fAuditNum").asInteger());
    // The count query runs only when the level count differs from the one at opening. Example:
    // opened with 2 and set to 3 while Inv_ItemList has rows, the warning shows and the window
    // stays open with the row still in edit.
    if (levels != m_openedAuditNum
        && GetSqlValue(" select count(*) from Inv_ItemList").toInt() != 0) {
        ShowMessageBox(AuditedBillsText, NetCardInfo().AppTitle, MessageIcon::Warning);
        return;
    }
    // m_saving is set for the length of the base save, so MyAfterApplyUpdates acts only on applies
    // started here.
    const ScopedValue<bool> saving(m_saving, true);
    TfrmComEdit::btnOk_NewClick();
}

void TSystemSetFrm::MyAfterApplyUpdates()
{
    // The base work runs on every apply; the rest runs only for an apply started by 确定.
    TfrmComEdit::MyAfterApplyUpdates();
    if (!m_saving)
        return;
    // The company row is stored by now. A failure below keeps the window open, and the next
    // 确定 tries again what is still to do.
    const int levels = int(EditDataSet->fieldByName("fAuditNum").asInteger());
    if (levels != m_openedAuditNum) {
        AuditLevels::Rewrite(levels);
        // Recorded only after Rewrite returns. If it throws, the old count stays and the next 确定
        // rewrites again; once it succeeds, a retry caused by a saveOptions failure skips the
        // rewrite.
        m_openedAuditNum = levels;
    }
    saveOptions();
    // Shown only once both the levels and the local file are written.
    ShowMessageBox(SavedText, NetCardInfo().AppTitle, MessageIcon::Information);
}

} // namespace ko::client
