#pragma once

#include "client/session/SystemFunctionRight.h"

#include <QString>

namespace ko::client {

/// The session object: created when the program starts, freed when it ends. It owns the
/// function rights and keeps the logged-in user's values also as plain session values.
class TGlobal
{
public:
    TGlobal();
    ~TGlobal();
    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    TSystemFunctionRight &SystemFunctionRight() { return m_rights; }
    const TSystemFunctionRight &SystemFunctionRight() const { return m_rights; }

    /// Stores the values of a successful login here and in the function rights.
    void SetLoggedInUser(int id, const QString &code, const QString &name, const QString &password,
                         const QString &groups);
    /// After a password change.
    void SetUserPassword(const QString &password);

    int UserID = 0;
    QString UserIDText;
    QString UserCode;
    QString UserName;
    QString UserPassword;
    QString UserGroups;

private:
    TSystemFunctionRight m_rights;
};

/// The session object of the running client; throws ko::Error before one exists.
TGlobal &Global();

} // namespace ko::client
