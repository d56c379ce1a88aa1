#pragma once

#include "db/ColumnInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ko::db {

/// Takes a row's cells as a cursor reads them, without a Value in between.
class CellSink
{
public:
    virtual ~CellSink() = default;
    virtual void null() = 0;
    virtual void boolean(bool v) = 0;
    virtual void integer(std::int64_t v) = 0;
    virtual void real(double v) = 0;
    virtual void text(std::string_view v) = 0;
    virtual void dateTime(std::string_view normalised) = 0;
    virtual void blob(std::string_view v) = 0;
    /// Called after each row; false stops the fetch there.
    virtual bool rowDone() = 0;
};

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
    /// Passes up to `count` rows (all when count <= 0, fewer when the sink says stop) cell by
    /// cell, each cell as fetch would give it; returns true while rows remain.
    virtual bool fetchInto(int count, CellSink &sink);
    virtual bool atEnd() const = 0;

protected:
    std::vector<ColumnInfo> m_columns;
};

} // namespace ko::db
