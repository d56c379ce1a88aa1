/*
 * Lists one table in a grid whose columns and edit window come from the Layouts entry matching the
 * caption passed to Configure. Configure binds the window's own data source to the dataset and
 * fills the grid. FormShow shows the hidden date panel only when the list's table differs from its
 * query table, then opens the dataset if it has no SQL text. LoadEditForm builds the edit window
 * through the chosen maker over that same data source.
 */
#include "client/system/TRs_SingleFrm.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/system/TfrmPub_PrintModalEdit.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

namespace ko::client {

const std::vector<TRs_SingleFrm::Layout> &TRs_SingleFrm::Layouts()
{
    // Built once, on the first call. A caption with no entry here leaves the grid without columns
    // and the list without an edit window.
    static const std::vector<Layout> layouts = {
            {"打印模板设置",
             {{"ObjectName", "单据名称", 57},
              {"FileName", "Excel打印模板", 300},
              {"DetailRowBegin", "明细数据开始行", 57}},
             [](DataSource &rows, QWidget *parent) -> TfrmComEdit * {
                 return new TfrmPub_PrintModalEdit(rows, parent);
             },
             false},
    };
    return layouts;
}

TRs_SingleFrm::TRs_SingleFrm(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName("Rs_SingleFrm");
    setWindowTitle("人事单表模板");
    m_rows = new DataSource(this);
    m_rows->setObjectName("sRows");
    DBGrid1->setDataSource(m_rows);
    aModify->setIconText("编辑");
    buildHead();
}

void TRs_SingleFrm::buildHead()
{
    PanelHead = new QFrame(this);
    PanelHead->setObjectName("PanelHead");
    auto *row = new QHBoxLayout(PanelHead);
    row->setContentsMargins(8, 4, 8, 4);
    CheckBoxDate = new QCheckBox("日期：");
    CheckBoxDate->setObjectName("CheckBoxDate");
    ComboBoxPeriod = new QComboBox;
    ComboBoxPeriod->setObjectName("ComboBoxPeriod");
    ComboBoxPeriod->addItems({"当日", "当月", "所有"});
    DateEditBegin = new QDateEdit(QDate::currentDate());
    DateEditBegin->setObjectName("DateEditBegin");
    DateEditEnd = new QDateEdit(QDate::currentDate());
    DateEditEnd->setObjectName("DateEditEnd");
    for (QDateEdit *d : {DateEditBegin, DateEditEnd}) {
        d->setDisplayFormat("yyyy-MM-dd");
        d->setCalendarPopup(true);
    }
    row->addWidget(CheckBoxDate);
    row->addWidget(ComboBoxPeriod);
    row->addWidget(DateEditBegin);
    row->addWidget(new QLabel("至"));
    row->addWidget(DateEditEnd);
    row->addStretch(1);
    // Between the tool bar and the grid.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(box->indexOf(ControlBar1) + 1, PanelHead);
    PanelHead->setVisible(false);
}

void TRs_SingleFrm::Configure(ClientDataSet &dataSet, const QString &caption,
                              const QString &tableName, const QString &queryTable)
{
    m_rows->setDataSet(&dataSet);
    TableName = tableName;
    m_queryTable = queryTable;
    setWindowTitle(caption);
    DBGrid1->clearColumns();
    // Cleared so that an earlier caption's maker never carries over to a caption without a layout.
    // The tree flag starts true, so such a caption keeps the left panel.
    m_editForm = nullptr;
    bool tree = true;
    for (const Layout &l : Layouts()) {
        if (caption != QString::fromUtf8(l.caption))
            continue;
        for (const GridColumn &c : l.columns)
            DBGrid1->addColumn(c.field, QString::fromUtf8(c.title), c.width);
        m_editForm = l.editForm;
        tree = l.tree;
    }
    if (!tree)
        PanelLeft->hide();
}

void TRs_SingleFrm::FormShow()
{
    // Decided before the base FormShow runs. The print-template list passes "Pub_PrintModal" for
    // both tables, so its panel stays hidden; a difference in letter case alone also hides it.
    PanelHead->setVisible(TableName.compare(m_queryTable, Qt::CaseInsensitive) != 0);
    TfrmComJbzl::FormShow();
    // The base leaves the opening to this window: the list shows what is stored at once.
    if (ListDataSet && SqlText.isEmpty())
        OpenDataSet();
    TabStatus->hide();
    // The list keeps the base's delete and totals.
    aDel->setVisible(true);
    aTotal->setVisible(true);
}

void TRs_SingleFrm::LoadEditForm(const QString &mode)
{
    // Without a maker, the base LoadEditForm is never reached, so nothing opens.
    if (!m_editForm)
        return;
    // A new edit window is made on each call, parented to the list and bound to m_rows.
    EditForm = m_editForm(*m_rows, this);
    EditForm->TableName = TableName;
    EditForm->FormCaption = windowTitle();
    TfrmComJbzl::LoadEditForm(mode);
}

} // namespace ko::client
