#pragma once

#include "db/DbCursor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ko::db {

/// One row of the table catalogue.
struct TableEntry
{
    std::string name;
    std::string type; ///< "TABLE", "VIEW" or "SYSTEM TABLE"
};

/// A statement or query with its parameters, in the engine's own dialect.
struct EngineQuery
{
    std::string sql;
    std::vector<Value> params;
};

/// What came of one query run together with others: its rows, or why there are none.
struct QueryOutcome
{
    std::unique_ptr<DbCursor> cursor;
    std::string error;
};

/// What came of a statement run on its own: the rows it changed, or why it failed (then
/// nothing of it is kept); and the queries run after it.
struct SingleRowOutcome
{
    std::int64_t changed = 0;
    std::string error;
    std::vector<QueryOutcome> reads;
};

/// The small per-engine part of the database layer; `Database` holds the rules around it.
class DbEngine
{
public:
    virtual ~DbEngine() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual std::unique_ptr<DbCursor> query(const std::string &sql,
                                            const std::vector<Value> &params)
            = 0;
    /// Runs a statement and returns the number of rows it changed.
    virtual std::int64_t execute(const std::string &sql, const std::vector<Value> &params) = 0;
    /// Names of a statement's parameters ("" for a bare "?"), without running it.
    virtual std::vector<std::string> parameterNames(const std::string &sql) = 0;
    /// Runs a script of several statements without parameters.
    virtual void executeScript(const std::string &sql) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(const std::string &name) = 0;
    virtual void releaseSavepoint(const std::string &name) = 0;
    virtual void rollbackToSavepoint(const std::string &name) = 0;
    /// Commits, then runs the queries outside the transaction (rows read back once they are
    /// kept): an engine that can sends it all in one round trip. Throws when the commit fails;
    /// a query that fails only leaves its outcome without rows.
    virtual std::vector<QueryOutcome> commitThenQuery(const std::vector<EngineQuery> &queries);
    /// Whether runSingleRow saves round trips for a statement on `table` that finds its row by
    /// equality on `keyColumns` (none for an insert): only when the database itself keeps a key
    /// among them unique, so that the statement can change one row at most.
    virtual bool runsSingleRowFaster(const std::string & /*table*/,
                                     const std::vector<std::string> & /*keyColumns*/)
    {
        return false;
    }
    /// Runs a statement in a transaction of its own, kept when it succeeds and undone when it
    /// fails, then the queries outside it.
    virtual SingleRowOutcome runSingleRow(const EngineQuery &statement,
                                          const std::vector<EngineQuery> &queries);

    virtual std::vector<TableEntry> tables() = 0;

    /// Called once the client has its answer: work that may wait until then, done while the
    /// answer travels. Never throws.
    virtual void idle() noexcept {}

    /// A blob column's value as bytes, for reading it in pieces by byte offsets.
    virtual std::string asBytes(const std::string &expression) const { return expression; }
};

} // namespace ko::db
