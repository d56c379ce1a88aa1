#pragma once

#include "db/DbCursor.h"
#include "db/PostgresConnection.h"

#include <memory>
#include <string>

namespace ko::db {

/// A query's rows on PostgreSQL: either a held server-side cursor read one packet per FETCH
/// (outside transactions), or a result read whole (inside one, where rows are few).
class PostgresCursor final : public DbCursor
{
public:
    /// Reads a held cursor that has been declared and not yet fetched from.
    PostgresCursor(std::shared_ptr<PostgresConnection> connection, std::string name);
    /// Reads a complete result.
    PostgresCursor(std::shared_ptr<PostgresConnection> connection, PostgresResult result);
    ~PostgresCursor() override;
    PostgresCursor(const PostgresCursor &) = delete;
    PostgresCursor &operator=(const PostgresCursor &) = delete;

    bool fetch(int count, std::vector<Row> &rows) override;
    bool fetchInto(int count, CellSink &sink) override;
    bool atEnd() const override;

private:
    /// How a column's text is read, from its type.
    enum class Kind { Text, Boolean, Integer, Real, Date, Bytes };

    void describe(pg_result *description);
    /// Makes sure a row is at hand, fetching up to `wanted` rows (plus one) from the server.
    bool rowAvailable(int wanted);
    /// How many rows one FETCH asks for: what the caller wants, within a memory budget.
    int batchSize(int wanted) const;
    void passCell(int column, CellSink &sink);
    void settleTypes();

    std::shared_ptr<PostgresConnection> m_connection;
    std::uint64_t m_generation;
    std::string m_name; ///< empty for a complete result
    PostgresResult m_result;
    int m_row = 0;
    bool m_done = false;
    bool m_typesSettled = false;
    std::vector<Kind> m_kinds;
    std::vector<FieldType> m_fallback; ///< a column's type when the schema does not refine it
    std::size_t m_rowBytes = 0;        ///< the size of a row as last seen; 0 before the first
    std::string m_scratch;
};

} // namespace ko::db
