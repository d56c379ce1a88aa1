/*
 * Moves each finished row into the caller's vector and starts a new one with room for every
 * column.
 */
#include "db/RowSink.h"

namespace ko::db {

RowSink::RowSink(std::vector<Row> &rows, std::size_t columns)
    : m_rows(rows)
    , m_columns(columns)
{
    m_row.reserve(m_columns);
}

bool RowSink::rowDone()
{
    m_rows.push_back(std::move(m_row));
    m_row = Row();
    m_row.reserve(m_columns);
    return true;
}

} // namespace ko::db
