#pragma once

#include "db/Database.h"
#include "shared/sql/BufferedDataSet.h"

namespace ko::server {

/// A scratch query on one of the server's databases for the SQL text routines: texts are in
/// the clients' dialect; an opened query reads all its rows at once.
class ServerQuery : public sql::BufferedDataSet
{
public:
    explicit ServerQuery(db::Database &database)
        : m_database(database)
    {}

    void open() override;
    std::int64_t execute() override;

private:
    db::Database &m_database;
};

} // namespace ko::server
