/*
 * The member-level list window. It sets up the shared list base with the level table, its query
 * and its grid columns, and hands add and change to the level edit window. It refuses to delete a
 * level that IsReferenced reports as still in use.
 */
#include "client/customers/TfrmVipLevel.h"

#include "client/customers/TfrmVipLevelEdit.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/session/Dm.h"
#include "client/session/ReferenceCheck.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>

namespace ko::client {

TfrmVipLevel::TfrmVipLevel(QWidget *parent)
    : TfrmComLbzl(parent)
{
    setObjectName("frmVipLevel");
    setWindowTitle("会员等级");
    TableName = "VIPLevel";
    SqlText = "select *  from viplevel order by id";
    // Deleting and the total action are both shown; the total action gets its own icon text.
    aDel->setVisible(true);
    aTotal->setVisible(true);
    aTotal->setIconText("积分");
    DBGrid1->setDataSource(&Data().dataSource("sVIPLevel"));
    DBGrid1->addColumn("ID", "编号", 50);
    DBGrid1->addColumn("LevelName", "等级名称", 149);
    DBGrid1->addColumn("ZK", "折扣", 75);
    DBGrid1->addColumn("MinJF", "积分区间(小)", 138);
    DBGrid1->addColumn("MaxJF", "积分区间(大)", 130);
}

void TfrmVipLevel::FormShow()
{
    // The base show runs first, so the tab bar and caption it sets up are overridden here and not
    // the other way round.
    TfrmComLbzl::FormShow();
    // Levels are not audited: the status tabs would choose nothing.
    TabStatus->hide();
    // The caption an opener gives heads the list as well.
    Label1->setText(windowTitle());
}

void TfrmVipLevel::LoadEditForm(const QString &mode)
{
    // The edit window must exist before the base loads it with the mode, because the base works on
    // whatever EditForm holds.
    EditForm = new TfrmVipLevelEdit(this);
    TfrmComLbzl::LoadEditForm(mode);
}

void TfrmVipLevel::aDelExecute()
{
    // The reference check needs a current row, so a closed or empty list skips it and goes
    // straight to the base. A true answer for the row's ID stops here, and the base delete is
    // never reached.
    if (ListDataSet && ListDataSet->isOpen() && !ListDataSet->isEmpty()
        && IsReferenced("VIPLEVEL", ListDataSet->fieldByName("ID").asString()))
        return;
    TfrmComLbzl::aDelExecute();
}

} // namespace ko::client
