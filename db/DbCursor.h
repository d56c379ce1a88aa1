#pragma once

#include "db/ColumnInfo.h"

#include <cstddef>
#include <vector>

namespace ko::db {

/// A forward cursor over a query's result, served in successive packets without re-running it.
class DbCursor
{
public:
    virtual ~DbCursor() = default;

    const std::vector<ColumnInfo> &columns() const { return m_columns; }
    /// The database layer settles types from the schema before the first fetch.
    std::vector<ColumnInfo> &editableColumns() { return m_columns; }
    /// Appends up to `count` rows (all when count <= 0); returns true while rows remain.
    virtual bool fetch(int count, std::vector<Row> &rows) = 0;
    virtual bool atEnd() const = 0;

protected:
    std::vector<ColumnInfo> m_columns;
};

} // namespace ko::db
