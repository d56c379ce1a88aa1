#include "client/system/TfrmSysUserEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/data/ScopedValue.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/forms/EditPageLayout.h"
#include "client/forms/TProcAllButtonObj.h"
#include "client/session/Dm.h"
#include "client/system/TfrmSysUser.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SilentAbort.h"
#include "client/widgets/SlotGuard.h"
#include "shared/sql/SqlLiterals.h"

#include <QLabel>

#include <tuple>
#include <utility>

namespace ko::client {

namespace {

constexpr CaptionedColumns Columns{14, 70, 88, 240};

QString textOf(const ClientDataSet &ds, const char *field)
{
    return QString::fromStdString(ds.fieldByName(field).asString());
}

} // namespace

TfrmSysUserEdit::TfrmSysUserEdit(QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName("frmSysUserEdit");
    FormCaption = "用户管理";
    TableName = "AppUser";
    NotNullFields = "uCode;uName;gName";
    setClientSize(DesignWidth + 40, DesignHeight);
    DataSource &users = Data().dataSource("sAppUser");
    RzDBEdit_ID->bind(&users, "ID");
    RzDBEdit_ID->hide();
    const auto row = [this, &users](auto *control, const char *name, const char *caption,
                                    const char *field, int top) {
        return placeBoundControl(*TabSheet_JBXX, Columns, control, name, caption, users, field,
                                 top);
    };
    RzDBEdit_Code = row(new DbEdit, "RzDBEdit_Code", "用户代码", "uCode", 14).second;
    RzDBEdit_Name = row(new DbEdit, "RzDBEdit_Name", "用户名称", "uName", 44).second;
    RzDBButtonEdit_Group
            = row(new DbButtonEdit, "RzDBButtonEdit_Group", "用户组", "gName", 74).second;
    // Groups are stored as IDs beside the names: only the picker writes both together.
    RzDBButtonEdit_Group->setControlReadOnly(true);
    std::tie(Label_Password, RzDBEdit_Password)
            = row(new DbEdit, "RzDBEdit_Password", "用户密码", "uPassword", 104);
    connect(RzDBButtonEdit_Group, &DbButtonEdit::buttonClicked, this,
            guarded(this, &TfrmSysUserEdit::btnGroupClick));
    setTabOrder(RzDBEdit_Code, RzDBEdit_Name);
    setTabOrder(RzDBEdit_Name, RzDBButtonEdit_Group);
    setTabOrder(RzDBButtonEdit_Group, RzDBEdit_Password);
}

void TfrmSysUserEdit::FormShow()
{
    TfrmComEdit::FormShow();
    rememberGroups();
    const bool administrator = TfrmSysUser::LoggedInAsAdministrator();
    Label_Password->setVisible(administrator);
    RzDBEdit_Password->setVisible(administrator);
    RzDBEdit_Code->setFocus();
}

void TfrmSysUserEdit::FormClose()
{
    TProcAllButtonObj::instance().ResultDataSet = nullptr;
    TfrmComEdit::FormClose();
}

void TfrmSysUserEdit::rememberGroups()
{
    const QString groups = EditDataSet && EditDataSet->isOpen() && !EditDataSet->isEmpty()
                                   ? textOf(*EditDataSet, "gID")
                                   : QString();
    SetFormHint(RzDBButtonEdit_Group, groups);
}

void TfrmSysUserEdit::dsOnNewRecord(ClientDataSet &ds)
{
    TfrmComEdit::dsOnNewRecord(ds);
    // Nobody but the administrator sets a password here: a new user starts with none.
    ds.fieldByName("uPassword").setAsString("");
    SetFormHint(RzDBButtonEdit_Group, QString());
    RzDBEdit_Code->setFocus();
}

void TfrmSysUserEdit::dsAfterScroll(ClientDataSet &ds)
{
    TfrmComEdit::dsAfterScroll(ds);
    rememberGroups();
}

void TfrmSysUserEdit::dsBeforeEdit(ClientDataSet &ds)
{
    // The list refuses to open the administrator's row, but 上一条/下一条 reach it here.
    if (TfrmSysUser::IsAdministratorCode(textOf(ds, "uCode"))) {
        ShowMessageBox("不能修改 'SYS - 管理员' 的资料!", "用户管理", MessageIcon::Warning);
        Abort();
    }
    TfrmComEdit::dsBeforeEdit(ds);
}

void TfrmSysUserEdit::dsBeforePost(ClientDataSet &ds)
{
    TfrmComEdit::dsBeforePost(ds);
    // Whoever logs in with this code gets every right: no second administrator is made here.
    if (TfrmSysUser::IsAdministratorCode(textOf(ds, "uCode"))) {
        ShowMessageBox(ReservedCodeText, "用户管理", MessageIcon::Warning);
        RzDBEdit_Code->setFocus();
        Abort();
    }
}

void TfrmSysUserEdit::SetDuplicateValue()
{
    const ClientDataSet &ds = *EditDataSet;
    const QString code = textOf(ds, "uCode");
    // The reserved code is refused with its own message when the row is posted.
    if (TfrmSysUser::IsAdministratorCode(code)) {
        DuplicateValue.clear();
        return;
    }
    // The login finds a code without regard to case, so "abc" beside "ABC" could never log in.
    DuplicateValue = QString::fromStdString(
            "【用户代码】|select uCode from AppUser where UCase(uCode) = UCase("
            + sql::quoteText(code.toStdString()) + ") and ID <> "
            + std::to_string(ds.fieldByName("ID").asInteger()));
}

void TfrmSysUserEdit::btnGroupClick()
{
    // The row's own groups, also after a cancelled change.
    rememberGroups();
    TProcAllButtonObj &handler = TProcAllButtonObj::instance();
    ScopedValue<ClientDataSet *> clear(handler.ResultDataSet, EditDataSet);
    handler.ButtonClick(*RzDBButtonEdit_Group);
}

} // namespace ko::client
