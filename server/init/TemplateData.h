#pragma once

#include <string>
#include <vector>

namespace ko::server {

/// The rows a new account database starts with, as Jet-dialect INSERT statements (one per
/// element): the administrator and its group, the company row, the root department and
/// region, the base-data classifications, the function tree with its items and the
/// administrator group's rights.
const std::vector<std::string> &templateAccountStatements();

/// The rows of a new system database: one demonstration account set.
const std::vector<std::string> &systemDatabaseStatements();

} // namespace ko::server
