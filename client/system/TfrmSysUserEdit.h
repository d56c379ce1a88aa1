#pragma once

#include "client/forms/TfrmComEdit.h"

class QLabel;

namespace ko::client {

class DbButtonEdit;
class DbEdit;

/// Adds and changes one user: code, name, groups (chosen in the group picker, never typed) and,
/// for the administrator only, the password. The administrator's own row is never changed here,
/// and no other row may take his code.
class TfrmSysUserEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    explicit TfrmSysUserEdit(QWidget *parent = nullptr);

    DbEdit *RzDBEdit_Code = nullptr;
    DbEdit *RzDBEdit_Name = nullptr;
    DbButtonEdit *RzDBButtonEdit_Group = nullptr;
    QLabel *Label_Password = nullptr;
    DbEdit *RzDBEdit_Password = nullptr;

    static constexpr const char *ReservedCodeText
            = "用户代码 SYS 是系统管理员专用的，不能用于其他用户！";

protected:
    void FormShow() override;
    void FormClose() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;
    void dsBeforeEdit(ClientDataSet &dataSet) override;
    void dsBeforePost(ClientDataSet &dataSet) override;
    void dsAfterScroll(ClientDataSet &dataSet) override;
    void SetDuplicateValue() override;

private:
    void btnGroupClick();
    /// The group picker preselects the groups of the row at hand.
    void rememberGroups();
};

} // namespace ko::client
