#pragma once

#include "server/ServerPaths.h"

#include <string>
#include <vector>

namespace ko::db {
class Database;
}

namespace ko::server {

/// Lays out the account database that KoServer.ini names on a PostgreSQL server: the tables of
/// an account database, the functions translated statements call, and the rows a new company
/// starts with, in one transaction. The
/// database must exist, be empty, and belong to the configured login.
class PostgresAccount
{
public:
    explicit PostgresAccount(const ServerPaths &paths);

    /// Returns what was done, one line each; throws ko::Error saying why nothing was.
    std::vector<std::string> create();

    /// Creates the tables, the functions and the template rows in an open, empty database.
    static void layOut(db::Database &db);

private:
    const ServerPaths &m_paths;
};

} // namespace ko::server
