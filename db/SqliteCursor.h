#pragma once

#include "db/DbCursor.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ko::db {

/// A prepared SQLite statement read forward in packets; keeps one row stepped ahead so that it
/// knows whether more rows remain.
class SqliteCursor final : public DbCursor
{
public:
    /// Takes ownership of a statement whose parameters are bound and which has not been stepped.
    SqliteCursor(sqlite3 *db, sqlite3_stmt *statement);
    /// Runs the statement to its first row; throws the database's error.
    void start();
    /// Whether the statement leaves the database as it is.
    bool isReadOnly() const;
    ~SqliteCursor() override;
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;

    bool fetch(int count, std::vector<Row> &rows) override;
    bool fetchInto(int count, CellSink &sink) override;
    bool atEnd() const override { return !m_hasRow; }

private:
    void step();
    void passColumn(int index, CellSink &sink);
    void settleUnknownTypes();

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    bool m_hasRow = false;
    bool m_typesSettled = false;
    std::string m_dateText; ///< reused for each date read
};

} // namespace ko::db
