/*
 * Runs client SQL on a server database: open fills the buffered data set with all columns and
 * rows, and execute returns what Database::execute reports.
 */
#include "server/ServerQuery.h"

#include "shared/Error.h"

namespace ko::server {

void ServerQuery::open()
{
    close(); // the text stays
    const std::unique_ptr<db::DbCursor> cursor = m_database.query(commandText());
    // A statement that yields no cursor is refused here.
    if (!cursor)
        throw NotAQueryError();
    std::vector<Row> rows;
    cursor->fetch(0, rows);
    std::vector<Field> fields;
    for (const db::ColumnInfo &c : cursor->columns())
        fields.push_back({c.name, c.type});
    setResult(std::move(fields), std::move(rows));
}

std::int64_t ServerQuery::execute()
{
    close();
    return m_database.execute(commandText());
}

} // namespace ko::server
