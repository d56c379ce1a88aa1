/*
 * Walks a result held wholly in memory: setResult() installs fields and rows at row 0, and next(),
 * eof() and value() move over them by index.
 */
#include "shared/sql/BufferedDataSet.h"

#include "shared/Error.h"

namespace ko::sql {

void BufferedDataSet::close()
{
    m_open = false;
    m_fields.clear();
    m_rows.clear();
    m_row = 0;
}

void BufferedDataSet::next()
{
    // Stopping at the row count keeps eof() true once reached, so further next() calls have no
    // effect.
    if (m_row < m_rows.size())
        ++m_row;
}

Value BufferedDataSet::value(int index) const
{
    // The field index is checked before the row, and a row shorter than the field list throws
    // instead of being read out of range.
    const Field &f = field(index);
    if (eof())
        throw Error("No current row to read " + f.name + " from");
    const Row &row = m_rows[m_row];
    if (std::size_t(index) >= row.size())
        throw Error("The row holds no value for " + f.name);
    return row[std::size_t(index)];
}

void BufferedDataSet::setResult(std::vector<Field> fields, std::vector<Row> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_row = 0;
    m_open = true;
}

const BufferedDataSet::Field &BufferedDataSet::field(int index) const
{
    if (index < 0 || std::size_t(index) >= m_fields.size())
        throw Error("No field number " + std::to_string(index) + " in the dataset");
    return m_fields[std::size_t(index)];
}

} // namespace ko::sql
