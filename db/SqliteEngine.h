#pragma once

#include "db/DbEngine.h"

#include <mutex>
#include <string>

struct sqlite3;

namespace ko::db {

class SqliteCursor;

/// Options for one SQLite database file.
struct SqliteOptions
{
    std::string path;
    bool create = false; ///< create the file when missing (data-folder set-up only)
    int busyTimeoutMs = 10000;
};

/// SQLite behind the database layer: WAL journal, busy timeout, the dialect's functions.
class SqliteEngine final : public DbEngine
{
public:
    explicit SqliteEngine(SqliteOptions options);
    ~SqliteEngine() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }

    std::unique_ptr<DbCursor> query(const std::string &sql,
                                    const std::vector<Value> &params) override;
    std::int64_t execute(const std::string &sql, const std::vector<Value> &params) override;
    std::vector<std::string> parameterNames(const std::string &sql) override;
    void executeScript(const std::string &sql) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    void savepoint(const std::string &name) override;
    void releaseSavepoint(const std::string &name) override;
    void rollbackToSavepoint(const std::string &name) override;

    std::vector<TableEntry> tables() override;
    /// A blob column may hold a text written by plain SQL, whose length counts characters.
    std::string asBytes(const std::string &expression) const override
    {
        return "cast(" + expression + " as blob)";
    }

    const std::string &path() const { return m_options.path; }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *connection();
    /// A cursor over a prepared statement with its parameters bound, not yet stepped.
    std::unique_ptr<SqliteCursor> prepare(const std::string &sql, const std::vector<Value> &params);
    [[noreturn]] void fail(const std::string &what) const;

    SqliteOptions m_options;
    sqlite3 *m_db = nullptr;
    /// Writers of this process to the same file queue here, in turn, rather than polling the
    /// file's lock: under many sessions, polling starves some writers past the busy timeout.
    std::mutex *m_fileWriters = nullptr;
    std::unique_lock<std::mutex> m_transactionLock; ///< held from begin() to commit or rollback
};

} // namespace ko::db
