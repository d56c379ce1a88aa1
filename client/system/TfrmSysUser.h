#pragma once

#include "client/forms/TfrmComJbzl.h"

namespace ko::client {

/// The list of the users who may log in, with their groups. The administrator's row ("SYS" in
/// any letter case) is shown but never opened or deleted here, and only the administrator sees
/// the passwords.
class TfrmSysUser : public TfrmComJbzl
{
    Q_OBJECT
public:
    explicit TfrmSysUser(QWidget *parent = nullptr);

    void LoadEditForm(const QString &mode) override;

    /// Whether `code` names the administrator's account: "SYS" in any letter case, blanks
    /// around it ignored, because the login finds a code that way.
    static bool IsAdministratorCode(const QString &code);
    /// Whether the user logged in now is the administrator himself (code exactly "SYS"): only
    /// he sees and sets passwords.
    static bool LoggedInAsAdministrator();

protected:
    void FormShow() override;
    void aModifyExecute() override;
    void aDelExecute() override;

private:
    /// True (after telling the user) when the selected row is the administrator's.
    bool refuseAdministrator(const char *message);
};

} // namespace ko::client
