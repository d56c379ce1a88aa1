#pragma once

#include "db/Database.h"

namespace ko::server {

/// Compacts an account database kept on a database server. The server reclaims the space of
/// deleted rows itself; what a compaction can add is to do it now: every user table is vacuumed
/// and its statistics refreshed. Other sessions go on working meanwhile, nothing is renamed.
class ServerDatabaseCompactor
{
public:
    explicit ServerDatabaseCompactor(db::Database &account);

    /// Throws ko::Error (or the engine's error) when the database refuses.
    void compact();

private:
    db::Database &m_account;
};

} // namespace ko::server
