/*
 * Lists the AppUser rows through the sAppUser data source, with grid columns for code, name,
 * password and group. On show, the password column is made visible only when the logged-in code is
 * exactly "SYS". Modify and delete are intercepted first: if the selected row's code, trimmed,
 * matches "SYS" in any letter case, a warning is shown and the base action does not run.
 */
#include "client/system/TfrmSysUser.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/system/TfrmSysUserEdit.h"
#include "client/widgets/MessageBox.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QTabBar>

namespace ko::client {

TfrmSysUser::TfrmSysUser(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName("frmSysUser");
    setWindowTitle("用户管理");
    TableName = "AppUser";
    DBGrid1->setDataSource(&Data().dataSource("sAppUser"));
    DBGrid1->addColumn("uCode", "用户代码", 90);
    DBGrid1->addColumn("uName", "用户名称", 160);
    DBGrid1->addColumn("uPassword", "用户密码", 90);
    DBGrid1->addColumn("gName", "用户组", 300);
}

bool TfrmSysUser::IsAdministratorCode(const QString &code)
{
    // For example " sys " trims to "sys" and matches without regard to case.
    return code.trimmed().compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0;
}

bool TfrmSysUser::LoggedInAsAdministrator()
{
    // This comparison is exact and case-sensitive, so a login code stored as "sys" does not show
    // the passwords.
    return Global().UserCode == QLatin1String("SYS");
}

void TfrmSysUser::FormShow()
{
    TfrmComJbzl::FormShow();
    // Users are neither audited nor headed by a banner.
    TabStatus->hide();
    Panel1->hide();
    pmnText->setVisible(true);
    aDel->setVisible(true);
    for (DbGridColumn *c : DBGrid1->columns()) {
        if (c->fieldName() == QLatin1String("uPassword"))
            c->setVisible(LoggedInAsAdministrator());
    }
}

void TfrmSysUser::LoadEditForm(const QString &mode)
{
    EditForm = new TfrmSysUserEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

bool TfrmSysUser::refuseAdministrator(const char *message)
{
    // A closed or empty list has no selected row, so nothing is refused.
    if (!ListDataSet || !ListDataSet->isOpen() || ListDataSet->isEmpty())
        return false;
    if (!IsAdministratorCode(QString::fromStdString(ListDataSet->fieldByName("uCode").asString())))
        return false;
    ShowMessageBox(QString::fromUtf8(message), "用户管理", MessageIcon::Warning);
    return true;
}

void TfrmSysUser::aModifyExecute()
{
    // The double-click comes here as well.
    if (aModify->isEnabled() && refuseAdministrator("不能修改 'SYS - 管理员' 的资料!"))
        return;
    // When aModify is disabled, the administrator check is skipped and this base call handles the
    // request.
    TfrmComJbzl::aModifyExecute();
}

void TfrmSysUser::aDelExecute()
{
    // Unlike modify, this refusal does not depend on the action being enabled.
    if (refuseAdministrator("不能删除 'SYS - 管理员' 的资料!"))
        return;
    TfrmComJbzl::aDelExecute();
}

} // namespace ko::client
