/*
 * Builds the customer edit window on top of TfrmComEdit and binds every control to the customer
 * list's data source. The region and member-level boxes draw their rows from lookup datasets.
 * Their small buttons open the maintenance windows and then reopen those datasets so that new rows
 * appear. While the window is shown, a short name typed into an empty full name is copied across,
 * and a changed region fetches the region name. After each save the customer's amounts are read
 * back from the KH table and written into the row when they differ. The duplicate check looks for
 * other customers with the same short name.
 */
#include "client/customers/TfrmCustomEdit.h"

#include "client/basedata/OpenBaseData.h"
#include "client/customers/OpenVipLevel.h"
#include "client/data/ClientDataSet.h"
#include "client/data/ScopedValue.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/dbwidgets/DbPickList.h"
#include "client/forms/EditPageLayout.h"
#include "client/session/Dm.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/SlotGuard.h"
#include "shared/schema/Schema.h"
#include "shared/sql/SqlLiterals.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace ko::client {

namespace {

/// The small button beside a look-up list, which opens the list's maintenance window.
QToolButton *lookupButton(const char *name, const char *hint)
{
    // The button has no parent here; it gets one when withButton adds it to a layout.
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText("…");
    button->setToolTip(QString::fromUtf8(hint));
    return button;
}

QWidget *withButton(QWidget *control, QToolButton *button)
{
    // The control takes all spare width (stretch 1) and the button keeps its natural size with a
    // 2-pixel gap. addCaptionedRow is given this box along with the control itself.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(control, 1);
    row->addWidget(button);
    return box;
}

/// Amounts compare as numbers; the list shows a missing amount as 0 once a row was posted.
bool sameAmount(const Value &a, const Value &b)
{
    // A null amount counts as 0, so null and 0 compare equal, and so do 12.5 and 12.50.
    return (a.isNull() ? 0.0 : a.toDouble()) == (b.isNull() ? 0.0 : b.toDouble());
}

} // namespace

const QStringList &TfrmCustomEdit::PriceLevels()
{
    // The order matters because dsOnNewRecord gives a new customer the first entry.
    static const QStringList levels = {"批发价", "会员价", "VIP价", "零售价"};
    return levels;
}

TfrmCustomEdit::TfrmCustomEdit(DataSource &customers, QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName("frmCustomEdit");
    setWindowTitle("frmCustomEdit");
    // The required fields are listed separated by semicolons: number, short name and region.
    NotNullFields = "BH;MC;DQID";
    TableName = "KH";
    setClientSize(ClientWidth, ClientHeight);
    // The levels are opened before the pages are built, so the level box has rows to show. An
    // already open dataset is left as it is.
    ClientDataSet &levels = Data().dataSet("VIPLevel");
    if (!levels.isOpen())
        levels.open();
    // The pages must exist before setBasicTabOrder, which chains their controls.
    buildBasicPage(customers);
    buildDetailPage(customers);
    buildBankPage(customers);
    setBasicTabOrder();
}

void TfrmCustomEdit::buildBasicPage(DataSource &customers)
{
    QGridLayout &grid = *editPageGrid(*TabSheet_JBXX);
    // RzDBEdit_ID and TabSheet_JBXX come from TfrmComEdit; here the ID box is only bound to BH.
    RzDBEdit_ID->bind(&customers, "BH");
    RzDBEdit_Name = boundControl(new DbEdit, "RzDBEdit_Name", customers, "MC");
    RzDBEdit_QC = boundControl(new DbEdit, "RzDBEdit_QC", customers, "QC");
    RzDBLookupComboBox_DQ
            = boundControl(new DbLookupComboBox, "RzDBLookupComboBox_DQ", customers, "DQID");
    // The box shows the region's MC but stores its ID into DQID.
    RzDBLookupComboBox_DQ->setListSource(&Data().dataSource("sDq"));
    RzDBLookupComboBox_DQ->setKeyField("ID");
    RzDBLookupComboBox_DQ->setListField("MC");
    btnDq = lookupButton("btnDq", "地区资料");
    connect(btnDq, &QToolButton::clicked, this, guarded(this, &TfrmCustomEdit::btnDqClick));
    RzDBEdit_LXR = boundControl(new DbEdit, "RzDBEdit_LXR", customers, "LXR");
    RzDBEdit_DH = boundControl(new DbEdit, "RzDBEdit_DH", customers, "DH");
    RzDBEdit_CZ = boundControl(new DbEdit, "RzDBEdit_CZ", customers, "CZ");
    RzDBEdit_DY = boundControl(new DbEdit, "RzDBEdit_DY", customers, "DY");
    RzDBEdit_YB = boundControl(new DbEdit, "RzDBEdit_YB", customers, "YB");
    RzDBEdit_WZ = boundControl(new DbEdit, "RzDBEdit_WZ", customers, "WZ");
    RzDBEdit_DZ = boundControl(new DbEdit, "RzDBEdit_DZ", customers, "DZ");
    RzDBCheckBox_ZT = boundControl(new DbCheckBox("非使用中"), "RzDBCheckBox_ZT", customers, "ZT");
    RzDBLookupComboBox_Level
            = boundControl(new DbLookupComboBox, "RzDBLookupComboBox_Level", customers, "LevelID");
    RzDBLookupComboBox_Level->setListSource(&Data().dataSource("sVIPLevel"));
    RzDBLookupComboBox_Level->setKeyField("ID");
    RzDBLookupComboBox_Level->setListField("LevelName");
    btnVipLevel = lookupButton("btnVipLevel", "会员等级");
    connect(btnVipLevel, &QToolButton::clicked, this,
            guarded(this, &TfrmCustomEdit::btnVipLevelClick));
    // The pick list offers only the fixed PriceLevels entries and stores the chosen text in
    // PriceLevel.
    RzDBComboBox_PriceLevel = boundControl(new DbPickList(PriceLevels()), "RzDBComboBox_PriceLevel",
                                           customers, "PriceLevel");

    // Two columns of label and box; the long texts take a whole line.
    addCaptionedRow(grid, "编号", RzDBEdit_ID, 0, 0);
    // Captions go in columns 0 and 2 and controls in columns 1 and 3, so a span of 3 runs from
    // column 1 to the right edge.
    addCaptionedRow(grid, "简称", RzDBEdit_Name, 0, 2);
    addCaptionedRow(grid, "全称", RzDBEdit_QC, 1, 0, 3);
    addCaptionedRow(grid, "所属地区", RzDBLookupComboBox_DQ, 2, 0, 1,
                    withButton(RzDBLookupComboBox_DQ, btnDq));
    addCaptionedRow(grid, "联系人", RzDBEdit_LXR, 2, 2);
    addCaptionedRow(grid, "电话", RzDBEdit_DH, 3, 0);
    addCaptionedRow(grid, "传真", RzDBEdit_CZ, 3, 2);
    addCaptionedRow(grid, "电子邮箱", RzDBEdit_DY, 4, 0);
    addCaptionedRow(grid, "邮编", RzDBEdit_YB, 4, 2);
    addCaptionedRow(grid, "网址", RzDBEdit_WZ, 5, 0, 3);
    addCaptionedRow(grid, "通讯地址", RzDBEdit_DZ, 6, 0, 3);
    // The check box carries its own text, so it sits in the control column with no caption.
    grid.addWidget(RzDBCheckBox_ZT, 7, 1);
    addCaptionedRow(grid, "折扣等级", RzDBLookupComboBox_Level, 8, 0, 1,
                    withButton(RzDBLookupComboBox_Level, btnVipLevel));
    addCaptionedRow(grid, "价格等级", RzDBComboBox_PriceLevel, 8, 2);
    // Only the control columns stretch. Row 9 is empty and absorbs spare height, which keeps the
    // rows packed at the top.
    grid.setColumnStretch(1, 1);
    grid.setColumnStretch(3, 1);
    grid.setRowStretch(9, 1);

    // editingFinished fires on Enter or when the box loses focus, so the copy happens as the user
    // leaves the short name.
    connect(RzDBEdit_Name, &QLineEdit::editingFinished, this,
            guarded(this, &TfrmCustomEdit::copyNameToFullName));
}

void TfrmCustomEdit::btnVipLevelClick()
{
    // The list is captioned 折扣等级 to match this window's label. It closes the levels' dataset when
    // it goes, so the reopen below is needed for the box to keep its rows.
    OpenVipLevel("折扣等级");
    reopenLookup("VIPLevel");
}

void TfrmCustomEdit::btnDqClick()
{
    // The region maintenance window works on the Dq dataset that FormShow opened, which is then
    // reopened here.
    OpenDqFrm();
    reopenLookup("Dq");
}

void TfrmCustomEdit::reopenLookup(const char *dataSetName)
{
    // Opened again, the list offers a row added in the maintenance window at once.
    ClientDataSet &rows = Data().dataSet(dataSetName);
    // The dataset is closed and opened in every case, whatever its state was before.
    rows.close();
    rows.open();
}

void TfrmCustomEdit::setBasicTabOrder()
{
    // Only the basic page is chained. The 14 controls give 13 setTabOrder calls, one for each
    // consecutive pair.
    QWidget *order[] = {RzDBEdit_ID,
                        RzDBEdit_Name,
                        RzDBEdit_QC,
                        RzDBLookupComboBox_DQ,
                        RzDBEdit_LXR,
                        RzDBEdit_DH,
                        RzDBEdit_CZ,
                        RzDBEdit_DY,
                        RzDBEdit_YB,
                        RzDBEdit_WZ,
                        RzDBEdit_DZ,
                        RzDBCheckBox_ZT,
                        RzDBLookupComboBox_Level,
                        RzDBComboBox_PriceLevel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmCustomEdit::buildDetailPage(DataSource &customers)
{
    // This page is added after the tabs TfrmComEdit already holds, and the bank page follows it.
    TabSheet_XXXX = new QWidget;
    TabSheet_XXXX->setObjectName("TabSheet_XXXX");
    RzPageClient->addTab(TabSheet_XXXX, "详细信息");
    QGridLayout &grid = *editPageGrid(*TabSheet_XXXX);
    // The boxes bind the Laiy, Zhuangt and Xingy fields of the customer row.
    KHLY = boundControl(new DbComboBox, "KHLY", customers, "Laiy");
    KHZT = boundControl(new DbComboBox, "KHZT", customers, "Zhuangt");
    XYDJ = boundControl(new DbComboBox, "XYDJ", customers, "Xingy");
    addCaptionedRow(grid, "客户来源", KHLY, 0, 0);
    addCaptionedRow(grid, "客户状态", KHZT, 1, 0);
    addCaptionedRow(grid, "信用等级", XYDJ, 2, 0);
    grid.setColumnStretch(1, 1);
    grid.setRowStretch(3, 1);
}

void TfrmCustomEdit::buildBankPage(DataSource &customers)
{
    TabSheet_YHXX = new QWidget;
    TabSheet_YHXX->setObjectName("TabSheet_YHXX");
    RzPageClient->addTab(TabSheet_YHXX, "银行信息");
    QGridLayout &grid = *editPageGrid(*TabSheet_YHXX);
    RzDBEdit_KHYH = boundControl(new DbEdit, "RzDBEdit_KHYH", customers, "KHYH");
    RzDBEdit_YHZH = boundControl(new DbEdit, "RzDBEdit_YHZH", customers, "YHZH");
    RzDBEdit_NSH = boundControl(new DbEdit, "RzDBEdit_NSH", customers, "NSH");
    RzDBEdit_XYED = boundControl(new DbNumberEdit, "RzDBEdit_XYED", customers, "XYED");
    RzDBMemo_BZ = boundControl(new DbMemo, "RzDBMemo_BZ", customers, "BZ");
    addCaptionedRow(grid, "开户银行", RzDBEdit_KHYH, 0, 0);
    addCaptionedRow(grid, "银行帐号", RzDBEdit_YHZH, 1, 0);
    addCaptionedRow(grid, "纳税号", RzDBEdit_NSH, 2, 0);
    addCaptionedRow(grid, "信用额度", RzDBEdit_XYED, 3, 0);
    // The caption aligns to the top left so that it lines up with the memo's first line. Row
    // stretch 4 then gives the memo the spare height.
    addCaptionedRow(grid, "备注", RzDBMemo_BZ, 4, 0)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid.setColumnStretch(1, 1);
    grid.setRowStretch(4, 1);
}

void TfrmCustomEdit::FormShow()
{
    // The regions are opened only when the window is shown, unlike the member levels, which the
    // constructor opens.
    ClientDataSet &regions = Data().dataSet("Dq");
    if (!regions.isOpen())
        regions.open();
    TfrmComEdit::FormShow();
    // The flag is set only after the base has shown the window, and it is cleared before the base
    // closes it. A focus loss outside that span is therefore ignored.
    m_editing = true;
}

void TfrmCustomEdit::FormClose()
{
    m_editing = false;
    TfrmComEdit::FormClose();
}

void TfrmCustomEdit::dsOnNewRecord(ClientDataSet &ds)
{
    TfrmComEdit::dsOnNewRecord(ds);
    // The base sets its defaults first, and then the price level gets the first fixed entry.
    ds.fieldByName("PriceLevel").setAsString(PriceLevels().first().toStdString());
}

void TfrmCustomEdit::copyNameToFullName()
{
    // The box also loses the focus as the window goes, after the edit was given up.
    if (!m_editing)
        return;
    Field *name = RzDBEdit_Name->field();
    Field *full = RzDBEdit_QC->field();
    // Nothing happens unless the short name has text and the full name is empty, so a typed full
    // name is never overwritten. For example, a 简称 of "华新" with an empty 全称 fills 全称 with "华新",
    // while a 全称 of "华新科技" stays as it is.
    if (!name || !full || name->asString().empty() || !full->asString().empty())
        return;
    ClientDataSet &ds = name->dataSet();
    // The copy puts the row into edit state itself when it is not already editing.
    if (!ds.editing())
        ds.edit();
    full->setAsString(name->asString());
}

void TfrmCustomEdit::sDataChange(Field *field)
{
    // Only non-null DQID changes matter, and the field name is compared with schema::sameName.
    if (!field || !schema::sameName(field->fieldName(), "DQID") || field->isNull())
        return;
    ClientDataSet &ds = field->dataSet();
    // Outside editing, for example while scrolling through rows, no name is written.
    if (!ds.editing())
        return;
    // A region that is not there leaves the name shown as it was.
    LookupInto("select MC from DQ where ID = " + field->asString(), ds, "aDQMC", false);
}

void TfrmCustomEdit::SetDuplicateValue()
{
    // DuplicateValue is the check's caption, a "|", and a query for the same MC under another ID.
    const ClientDataSet &ds = *EditDataSet;
    const Field &id = ds.fieldByName("ID");
    // An empty 简称 is the required check's to name, not a duplicate of other empty ones.
    if (ds.fieldByName("MC").asString().empty()) {
        DuplicateValue.clear();
        return;
    }
    // A new row without an ID compares against "id <> 0". For example, MC "华新" on ID 7 looks for
    // "华新" in every row except ID 7.
    DuplicateValue = QString::fromStdString("【客户简称】|select MC from KH where  MC= "
                                            + sql::quoteText(ds.fieldByName("MC").asString())
                                            + " and id <> "
                                            + (id.isNull() ? std::string("0") : id.asString()));
}

void TfrmCustomEdit::MyAfterApplyUpdates()
{
    // The base's work after applying runs first, then the stored amounts are read again for the
    // saved ID.
    TfrmComEdit::MyAfterApplyUpdates();
    ClientDataSet &ds = *EditDataSet;
    const Field &id = ds.fieldByName("ID");
    // A row that still has no ID has nothing to read back.
    if (id.isNull())
        return;
    ClientDataSet &tmp = GetTmpDataSet();
    tmp.setCommandText("select QMJE, QMJE-YXJE as aSJJE from KH where ID=" + id.asString());
    Value stored, owed;
    bool found = false;
    // The shared temporary dataset is closed on failure as well, and then the error is rethrown.
    try {
        tmp.open();
        if (!tmp.isEmpty()) {
            found = true;
            stored = tmp.fieldByName("QMJE").value();
            owed = tmp.fieldByName("aSJJE").value();
        }
    } catch (...) {
        tmp.close();
        throw;
    }
    tmp.close();
    Field &qmje = ds.fieldByName("QMJE");
    Field &sjje = ds.fieldByName("aSJJE");
    // The row is left untouched when the customer is not found or when both amounts already match.
    if (!found || (sameAmount(qmje.value(), stored) && sameAmount(sjje.value(), owed)))
        return;
    ds.edit();
    Field &counter = ds.fieldByName("ITMP");
    // A null counter starts from 0, so its first increment writes 1.
    counter.setAsInteger((counter.isNull() ? 0 : counter.asInteger()) + 1);
    qmje.setValue(stored);
    sjje.setValue(owed);
    {
        // No edit of the user's: posting it must not turn the row's empty numbers into zeros,
        // which would then be written along with the counter.
        ScopedValue<DataSetNotifyEvent> plainPost(ds.events().beforePost, nullptr);
        ds.post();
    }
    // A refused refresh is undone: the row must not keep a change that looks saved but is not.
    try {
        // A positive result from applyUpdates counts as a refusal, and the row is reverted just as
        // it is when an exception is thrown.
        if (ds.applyUpdates(0) > 0)
            ds.revertRecord();
    } catch (...) {
        ds.revertRecord();
        throw;
    }
}

int OpenCustomEdit(QWidget *owner, DataSource &customers, const QString &mode)
{
    // The form lives on the stack and is destroyed once ShowEdit returns, and its result is passed
    // straight through.
    TfrmCustomEdit form(customers, owner);
    return form.ShowEdit(mode);
}

} // namespace ko::client
