/*
 * Turns a cursor's per-cell calls into Row values appended in call order. rowDone closes the row
 * into a borrowed vector, which must outlive the sink. rowDone always asks for more rows.
 */
#pragma once

#include "db/DbCursor.h"

namespace ko::db {

/// Collects the cells a cursor passes as rows of values.
class RowSink final : public CellSink
{
public:
    explicit RowSink(std::vector<Row> &rows, std::size_t columns);

    void null() override { m_row.emplace_back(); }
    void boolean(bool v) override { m_row.emplace_back(v); }
    void integer(std::int64_t v) override { m_row.emplace_back(v); }
    void real(double v) override { m_row.emplace_back(v); }
    // Copies the view, because the cursor's buffer is valid only until its next step.
    void text(std::string_view v) override { m_row.emplace_back(std::string(v)); }
    void dateTime(std::string_view v) override { m_row.emplace_back(DateTime{std::string(v)}); }
    void blob(std::string_view v) override { m_row.emplace_back(Bytes{std::string(v)}); }
    bool rowDone() override;

private:
    std::vector<Row> &m_rows;
    std::size_t m_columns;
    Row m_row;
};

} // namespace ko::db
