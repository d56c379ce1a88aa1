/*
 * Runs the base-data window over a tree whose levels are root, group, category and value. The
 * constructor binds the master dataset to the tree, the grid and the detail page. FormShow selects
 * the root and, with the customer hint, expands only the customer group. Inserting is allowed only
 * on a category and deleting is refused on one, while posting requires a name that no other item
 * uses.
 */
#include "client/basedata/TPub_ProjectFrm.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/TstDBTree.h"
#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SilentAbort.h"
#include "shared/sql/SqlLiterals.h"

#include <QGridLayout>
#include <QLabel>

namespace ko::client {

namespace {

// The NodeLevel depth of a category; values sit one level below it.
constexpr int CategoryLevel = 2;

} // namespace

TPub_ProjectFrm::TPub_ProjectFrm(QWidget *parent)
    : TTreeModelFrm(parent)
    , m_master(Data().NewDataSet("ItemType", "pPub_Project"))
{
    setObjectName("Pub_ProjectFrm");
    setWindowTitle("基本资料");
    TableName = "Pub_Project";
    stDBTree1->zncDataInfo = {"ItemType", "ParentCode", "TypeName", "TypeName"};
    m_master->fieldByName("TypeName").setDisplayLabel("名称");
    dsMast->setDataSet(m_master.get());
    DBGrid1->addColumn("ItemType", "代码", 80);
    DBGrid1->addColumn("TypeName", "名称", 200);
    DBGrid1->addColumn("ParentName", "上级", 200);
    buildDetails();
}

TPub_ProjectFrm::~TPub_ProjectFrm()
{
    // Detaches the data source from m_master, which is freed once this destructor body ends.
    dsMast->setDataSet(nullptr);
}

void TPub_ProjectFrm::buildDetails()
{
    auto *grid = new QGridLayout(TabSheetZL);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setVerticalSpacing(12);
    edName = new DbEdit(TabSheetZL);
    edName->setObjectName("edName");
    edName->bind(dsMast, "TypeName");
    edParent = new DbButtonEdit(TabSheetZL);
    edParent->setObjectName("edParent");
    edParent->bind(dsMast, "ParentName");
    // A value stays under the category it was added to.
    edParent->setEnabled(false);
    grid->addWidget(new QLabel("名    称：", TabSheetZL), 0, 0);
    grid->addWidget(edName, 0, 1);
    grid->addWidget(new QLabel("上    级：", TabSheetZL), 1, 0);
    grid->addWidget(edParent, 1, 1);
    // Column 1 takes spare width and row 2 takes spare height, keeping both rows at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

QString TPub_ProjectFrm::KeyFieldName() const
{
    return "ItemType";
}

QString TPub_ProjectFrm::NameFieldName() const
{
    return "TypeName";
}

int TPub_ProjectFrm::NodeLevel(const QTreeWidgetItem *node)
{
    // Starting at -1 makes the root count 0 and a null node give -1, which matches no level.
    // Example: a value walks value, category, group and root, four steps, and returns 3.
    int level = -1;
    for (const QTreeWidgetItem *up = node; up; up = up->parent())
        ++level;
    return level;
}

void TPub_ProjectFrm::FormShow()
{
    TTreeModelFrm::FormShow();
    QTreeWidgetItem *root = stDBTree1->RootNode();
    stDBTree1->setFocus();
    stDBTree1->setCurrentItem(root);
    // Without a root, or without the customer hint, the tree stays as the base FormShow left it.
    if (!root || FormHint(this) != CustomerHint)
        return;
    // Collapsing one node of a fully expanded tree is not always honoured by the view; starting
    // from a collapsed tree is.
    stDBTree1->collapseAll();
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == CustomerGroup)
            root->child(i)->setExpanded(true);
}

bool TPub_ProjectFrm::mayInsert()
{
    // A null current item gives -1, so it is refused like any other non-category.
    if (NodeLevel(stDBTree1->currentItem()) == CategoryLevel)
        return true;
    ShowMessageBox("请先在左边选择基本信息类别！", NetCardInfo().AppTitle, MessageIcon::Warning);
    return false;
}

void TPub_ProjectFrm::dsBeforePost(ClientDataSet &ds)
{
    requireFields({"TypeName"});
    refuseNameClash(ds);
}

void TPub_ProjectFrm::refuseNameClash(ClientDataSet &ds)
{
    // The shared template dataset is closed first so that a new command can be set.
    ClientDataSet &tmpl = Data().Tmpl();
    tmpl.close();
    tmpl.setCommandText("select TypeName,ItemType from pub_Project where 1=1 and TypeName =  "
                        + sql::quoteText(ds.fieldByName("TypeName").asString()) + " ");
    tmpl.open();
    bool clash = false;
    // A row with this name but another key is a clash; the edited row matches its own remembered
    // key. Example: renaming item 12 to a name item 15 holds finds key 15 and refuses.
    for (tmpl.first(); !tmpl.eof() && !clash; tmpl.next())
        clash = QString::fromStdString(tmpl.fieldByName("ItemType").asString()) != RememberedKey();
    tmpl.close();
    if (!clash)
        return;
    ShowMessageBox("已有同名，请重新设置名称", NetCardInfo().AppTitle, MessageIcon::Warning);
    edName->setFocus();
    Abort();
}

bool TPub_ProjectFrm::mayDelete()
{
    // Only categories are protected; root, groups, values and a null item (level -1) pass.
    if (NodeLevel(stDBTree1->currentItem()) != CategoryLevel)
        return true;
    ShowMessageBox("不能删除基本信息类别！", NetCardInfo().AppTitle, MessageIcon::Warning);
    return false;
}

} // namespace ko::client
