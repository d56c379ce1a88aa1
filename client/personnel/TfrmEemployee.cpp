/*
 * Builds the employee list window on top of the common base-data form: a header row of three radio
 * buttons picks all, on-job or left employees, a department tree on the left narrows the list to
 * one department's subtree, and a grid shows the rows. Both narrowings rebuild the list's SQL
 * through ListQuery, which selects every non-picture employee column joined with the user's
 * department table and appends the one condition each caller passes. Editing opens
 * TfrmEmployeeEdit, and deleting an employee also removes his picture rows, but only after the
 * base delete has really removed the row.
 */
#include "client/personnel/TfrmEemployee.h"

#include "client/data/ClientDataSet.h"
#include "client/data/DataSetTypes.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/TstDBTree.h"
#include "client/personnel/TfrmEmployeeEdit.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/session/SystemFunctionRight.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"
#include "shared/schema/SchemaCatalog.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ko::client {

TfrmEemployee::TfrmEemployee(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName("frmEemployee");
    setWindowTitle("员工资料");
    TableName = "YG";

    // The header: how the list is narrowed by the employees' job state.
    auto *header = new QWidget(this);
    header->setObjectName("PanelView");
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 2, 8, 2);
    LabelView = new QLabel("查看方式：", header);
    row->addWidget(LabelView);
    m_jobChoice = new QButtonGroup(this);
    int id = 0;
    // The buttons get ids 0, 1 and 2 in this order, and these ids are the choices JobFilter reads:
    // rbLeft, for example, gets id 2, which adds "and Y.LZ".
    for (QRadioButton **button : {&rbAll, &rbOnJob, &rbLeft}) {
        const char *caption = id == 0 ? "全部" : id == 1 ? "在职" : "离职";
        *button = new QRadioButton(QString::fromUtf8(caption), header);
        m_jobChoice->addButton(*button, id++);
        row->addWidget(*button);
    }
    rbAll->setObjectName("rbAll");
    rbOnJob->setObjectName("rbOnJob");
    rbLeft->setObjectName("rbLeft");
    // Starting on 全部 makes jobChoice 0 at the first open, so the first list has no job condition.
    rbAll->setChecked(true);
    row->addStretch(1);
    // The header goes just below ControlBar1 only when the base form's layout is a vertical box;
    // otherwise it stays a child of the form outside any layout.
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
        outer->insertWidget(outer->indexOf(ControlBar1) + 1, header);
    connect(m_jobChoice, &QButtonGroup::idClicked, this,
            guarded([this](int) { jobChoiceChanged(); }));

    DeptTree = new TstDBTree(PanelLeft);
    DeptTree->setObjectName("DeptTree");
    DeptTree->setHeaderHidden(true);
    TreeSlot->addWidget(DeptTree, 1);
    // A click counts as the whole tree only when the item is top-level and the tree has exactly
    // one top-level item, that is, the single root; a click on any other item narrows the list to
    // that department.
    connect(DeptTree, &QTreeWidget::itemClicked, this, guarded([this](QTreeWidgetItem *item, int) {
                TreeClick(item && !item->parent() && DeptTree->topLevelItemCount() == 1);
            }));

    DBGrid1->setDataSource(&Data().dataSource("sYg"));
    const struct
    {
        const char *field;
        const char *title;
        int width;
    } columns[] = {
            {"BH", "编号", 34},
            {"S1", "助记码", 63},
            {"XM", "姓名", 73},
            {"XB", "性别", 55},
            {"ZW", "职务", 47},
            {"aBMMC", "部门", 85},
            {"CSRQ", "出生日期", 72},
            {"MZ", "民族", 37},
            {"JG", "籍贯", 0},
            {"XL", "学历", 86},
            {"ZZMM", "政治面貌", 54},
            {"SFZCODE", "身份证号", 111},
            {"MOVEPHONE", "手机", 79},
            {"GJJ", "手机短号", 60},
            {"LXDH", "联系电话", 88},
            {"S2", "电子邮箱", 94},
            {"ZZ", "住址", 39},
            {"BYRQ", "毕业日期", 71},
            {"XUEXIAO", "毕业学校", 66},
            {"ZUANYE", "专业", 88},
            {"JSZC", "技术职称", 55},
            {"QDRQ", "合同签订日期", 85},
            {"HTDQSJ", "合同到期日期", 88},
            {"YBH", "医保号", 146},
            {"SBH", "社保号", 131},
            {"LZ", "已离职", 42},
    };
    // A width of 0 marks a column that is added but hidden (籍贯 here); it still gets 60 so that it
    // has a usable size if it is shown later.
    for (const auto &c : columns) {
        DbGridColumn *column = DBGrid1->addColumn(c.field, QString::fromUtf8(c.title),
                                                  c.width > 0 ? c.width : 60);
        if (c.width == 0)
            column->setVisible(false);
    }
}

TfrmEemployee::~TfrmEemployee() = default;

QString TfrmEemployee::JobFilter(int choice)
{
    // A yes/no left empty counts as "no": on-job and left together list everyone.
    switch (choice) {
    case 1:
        return "and (Y.LZ is null or Not Y.LZ)";
    case 2:
        return "and Y.LZ";
    // Choice 0, and any other value, adds no condition.
    default:
        return {};
    }
}

QString TfrmEemployee::ListColumns()
{
    // Every employee column but the pictures: they are large and the list never shows them.
    static const QString columns = [] {
        QString list;
        const schema::TableDef *yg = schema::SchemaCatalog::instance().table("YG");
        for (const schema::ColumnDef &c : yg->columns) {
            if (c.type == FieldType::Blob)
                continue;
            list += (list.isEmpty() ? "Y." : ", Y.") + QString::fromStdString(c.name);
        }
        return list;
    }();
    return columns;
}

// `condition` must start with " and" because it follows "where 1=1", and the department table must
// carry the alias C, since the join and aBMMC read C.ID and C.MC; with JobFilter(2) the text ends
// "where 1=1 and Y.LZ  order by BH".
QString TfrmEemployee::ListQuery(const QString &deptTable, const QString &condition)
{
    return " select " + ListColumns()
           + ", C.MC as aBMMC, 'yglb' as aYGLBMC, iif(YWYBZ,'是','否') as aYWYBZ,"
             " '月薪' as aJSFF, iif(LZ,'是','否') as aLZ from YG Y inner join "
           + deptTable + " on Y.BMID = C.ID where 1=1 " + condition + "  order by BH ";
}

int TfrmEemployee::jobChoice() const
{
    // checkedId is -1 while no button is checked, and that case is read as 0, all employees.
    return m_jobChoice->checkedId() < 0 ? 0 : m_jobChoice->checkedId();
}

void TfrmEemployee::FormShow()
{
    TfrmComJbzl::FormShow();
    // The left panel holds the department tree.
    PanelLeft->show();
}

void TfrmEemployee::SetTreeParam()
{
    const TSystemFunctionRight &rights = Global().SystemFunctionRight();
    // The department dataset and its data source are made on the first call only; later calls just
    // requery.
    if (!m_depts) {
        m_depts = Data().NewDataSet("EmployeeDepts", "pBm");
        m_deptSource = new DataSource(m_depts.get(), this);
        DeptTree->zncDataInfo = {"ID", "ParentCode", "MC", "MC"};
        DeptTree->setDataSource(m_deptSource);
    }
    m_depts->close();
    // The left join keeps departments whose ParentCode matches no BM row, so top departments still
    // reach the tree, with an empty ParentName.
    m_depts->setCommandText((" SELECT A.MC  AS ParentName, C.*  FROM  " + rights.DeptTable
                             + " LEFT JOIN  BM  A ON C.ParentCode=A.ID")
                                    .toStdString());
    m_depts->open();
    DeptTree->expandAll();
}

void TfrmEemployee::OpenDataSet()
{
    // Without a list dataset there is nothing to requery.
    if (!ListDataSet)
        return;
    ListDataSet->setCommandText(
            ListQuery(Global().SystemFunctionRight().DeptTable, JobFilter(jobChoice()))
                    .toStdString());
    TfrmComJbzl::OpenDataSet();
}

void TfrmEemployee::jobChoiceChanged()
{
    OpenDataSet();
    DBGrid1->setFocus();
}

void TfrmEemployee::TreeClick(bool wholeTree)
{
    if (!ListDataSet)
        return;
    QString condition;
    if (!wholeTree) {
        const QString root = DeptTree->NodeKey(DeptTree->currentItem());
        if (root.isEmpty())
            return;
        // The ids of the clicked department and those under it, as DeptSubtree returns them, go
        // into an In list on the joined department table.
        const QString ids = TSystemFunctionRight::DeptSubtree(root, "id",
                                                              TSystemFunctionRight::DeptTreeQuery);
        condition = " and C.ID In(" + ids + " )";
    }
    // The department join still holds the user's data rights: a department outside them lists
    // nobody.
    ListDataSet->close();
    ListDataSet->setCommandText(
            ListQuery(Global().SystemFunctionRight().DeptTable, condition).toStdString());
    ListDataSet->open();
    // Buttons are reset after the reopen, so they match the new list, for example an empty one.
    SetButton();
}

void TfrmEemployee::LoadEditForm(const QString &mode)
{
    // The edit form has to exist before the base method runs, because the base uses EditForm.
    EditForm = new TfrmEmployeeEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmEemployee::aDelExecute()
{
    if (!ListDataSet || !ListDataSet->isOpen() || ListDataSet->isEmpty()) {
        TfrmComJbzl::aDelExecute();
        return;
    }
    // The ID is read before the base delete, since afterwards the current row is another one or
    // gone.
    const QString id = QString::fromStdString(ListDataSet->fieldByName("ID").asString());
    TfrmComJbzl::aDelExecute();
    // The photographs go only once the employee is gone: a refused or declined delete keeps
    // them with him.
    bool number = false;
    // Only an id that parses as a whole number goes into the SQL below; an empty or non-numeric id
    // skips the picture delete.
    id.toLongLong(&number);
    if (!number || QueryHasRow("select ID from YG where ID = " + id.toStdString()))
        return;
    ExecSql("delete from YG_Pict where  ygid=" + id.toStdString());
}

void TfrmEemployee::FormClose()
{
    TfrmComJbzl::FormClose();
    // The department dataset is only closed, not freed, so the next SetTreeParam reopens it.
    if (m_depts)
        m_depts->close();
}

} // namespace ko::client
