/*
 * Holds the session object: each TGlobal registers itself on construction for `Global()`, and its
 * destructor clears that registration only if it is still the registered one. The login values go
 * both into the public fields and into the owned function rights, with the id as a number here and
 * as text there.
 */
#include "client/session/Global.h"

#include "shared/Error.h"

namespace ko::client {

namespace {
TGlobal *g_global = nullptr;
} // namespace

TGlobal &Global()
{
    if (!g_global)
        throw Error("The session object has not been created");
    return *g_global;
}

TGlobal::TGlobal()
{
    g_global = this;
}

TGlobal::~TGlobal()
{
    if (g_global == this)
        g_global = nullptr;
}

void TGlobal::SetLoggedInUser(int id, const QString &code, const QString &name,
                              const QString &password, const QString &groups)
{
    UserID = id;
    // The rights keep the id only as text, as `UserIDText`.
    UserIDText = QString::number(id);
    UserCode = m_rights.UserCode = code;
    UserName = m_rights.UserName = name;
    UserPassword = m_rights.UserPassword = password;
    UserGroups = m_rights.UserGroups = groups;
    m_rights.UserID = UserIDText;
}

void TGlobal::SetUserPassword(const QString &password)
{
    UserPassword = m_rights.UserPassword = password;
}

} // namespace ko::client
