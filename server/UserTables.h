#pragma once

#include "db/Database.h"

#include <string>
#include <vector>

namespace ko::server {

/// The user tables of a database, in catalogue order: tables (and, when asked, views and system
/// tables) whose names contain neither "MSys" nor "rpt_".
std::vector<std::string> listUserTables(db::Database &db, bool includeSystemTables,
                                        bool includeViews);

} // namespace ko::server
