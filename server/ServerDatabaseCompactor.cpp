#include "server/ServerDatabaseCompactor.h"

#include "jet/QuotedName.h"
#include "server/UserTables.h"

namespace ko::server {

ServerDatabaseCompactor::ServerDatabaseCompactor(db::Database &account)
    : m_account(account)
{}

void ServerDatabaseCompactor::compact()
{
    std::string tables;
    for (const std::string &table : listUserTables(m_account, false, false))
        tables += (tables.empty() ? "" : ", ") + jet::quotedName(table);
    if (tables.empty())
        return;
    // Named one by one: a login that owns only the account's tables would otherwise be warned
    // about every catalogue table it may not vacuum.
    m_account.execute("VACUUM (ANALYZE) " + tables, {}, db::SqlForm::Native);
}

} // namespace ko::server
