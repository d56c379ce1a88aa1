/*
 * Keeps the names of catalogue entries of the wanted types, in the order db.tables() gives them.
 */
#include "server/UserTables.h"

namespace ko::server {

std::vector<std::string> listUserTables(db::Database &db, bool includeSystemTables,
                                        bool includeViews)
{
    std::vector<std::string> names;
    for (const db::TableEntry &t : db.tables()) {
        // Type names match exactly and by case; the name filter matches anywhere, so "old_rpt_x"
        // is dropped too.
        const bool wanted = t.type == "TABLE" || (includeViews && t.type == "VIEW")
                            || (includeSystemTables && t.type == "SYSTEM TABLE");
        if (wanted && t.name.find("MSys") == std::string::npos
            && t.name.find("rpt_") == std::string::npos)
            names.push_back(t.name);
    }
    return names;
}

} // namespace ko::server
