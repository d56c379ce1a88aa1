#pragma once

#include "db/DbCursor.h"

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
    ~SqliteCursor() override;
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;

    bool fetch(int count, std::vector<Row> &rows) override;
    bool atEnd() const override { return !m_hasRow; }

private:
    void step();
    Value readColumn(int index);
    void settleUnknownTypes();

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    bool m_hasRow = false;
    bool m_typesSettled = false;
};

} // namespace ko::db
