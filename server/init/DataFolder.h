#pragma once

#include "server/ServerPaths.h"

#include <string>
#include <vector>

namespace ko::server {

/// Lays out a server folder that serves clients at once: the system database with one account
/// set, the template account database a new company starts from, and that account set's own
/// copy. Files that already exist are left untouched.
class DataFolder
{
public:
    explicit DataFolder(const ServerPaths &paths);

    /// Returns what was created, one line each; throws ko::Error when a file cannot be made.
    std::vector<std::string> create();

    /// Creates a database file with the tables of one kind and runs the statements into it.
    static void createDatabase(const std::string &path, bool systemDatabase,
                               const std::vector<std::string> &statements);

private:
    const ServerPaths &m_paths;
};

} // namespace ko::server
