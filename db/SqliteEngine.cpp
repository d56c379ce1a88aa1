/*
 * Wraps one SQLite connection, opened lazily on first use, whose statements are prepared and bound
 * here and read through SqliteCursor. Writes are queued per database file inside the process. open
 * looks up a mutex shared by every engine on the same resolved path. begin holds that mutex until
 * commit or rollback, and execute holds it for a single writing statement outside a transaction.
 * Savepoints are addressed by quoted name. tables lists tables and views from sqlite_master.
 */
#include "db/SqliteEngine.h"

#include "db/SqliteCursor.h"
#include "jet/QuotedName.h"
#include "jet/SqliteJetFunctions.h"
#include "shared/Error.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>

namespace ko::db {

namespace {

// Parameter indexes are 1-based; SQLITE_TRANSIENT makes the engine copy each text or blob, so the
// Value may go away after binding.
void bindValue(sqlite3_stmt *st, int index, const Value &v)
{
    int rc = SQLITE_OK;
    if (v.isNull())
        rc = sqlite3_bind_null(st, index);
    else if (v.isBool())
        rc = sqlite3_bind_int64(st, index, v.toBool() ? -1 : 0); // yes/no is stored as -1/0
    else if (v.isInt())
        rc = sqlite3_bind_int64(st, index, v.toInt());
    else if (v.isDouble())
        rc = sqlite3_bind_double(st, index, v.toDouble());
    else if (v.isBytes())
        rc = sqlite3_bind_blob64(st, index, v.bytes().data.data(), v.bytes().data.size(),
                                 SQLITE_TRANSIENT);
    else if (v.isDateTime())
        rc = sqlite3_bind_text64(st, index, v.dateTime().text.data(), v.dateTime().text.size(),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    else
        rc = sqlite3_bind_text64(st, index, v.text().data(), v.text().size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    if (rc != SQLITE_OK)
        throw SqlError("Cannot bind parameter " + std::to_string(index));
}

/// One mutex per database file for the whole process.
std::mutex &writersOf(const std::string &path)
{
    // Entries are never removed, and unique_ptr keeps each mutex at a fixed address, so the
    // reference returned stays valid for the process.
    static std::mutex mapMutex;
    static std::map<std::string, std::unique_ptr<std::mutex>> writers;
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    // Resolving lets "./a.db" and "a.db" share one mutex; if resolving fails, the raw path is the
    // key.
    const std::string key = ec ? path : canonical.string();
    std::lock_guard lock(mapMutex);
    auto &m = writers[key];
    if (!m)
        m = std::make_unique<std::mutex>();
    return *m;
}

} // namespace

SqliteEngine::SqliteEngine(SqliteOptions options)
    : m_options(std::move(options))
{}

SqliteEngine::~SqliteEngine()
{
    close();
}

void SqliteEngine::fail(const std::string &what) const
{
    // The connection's last error is appended only when a connection exists.
    throw SqlError(m_db ? what + ": " + sqlite3_errmsg(m_db) : what);
}

void SqliteEngine::open()
{
    // A second open on an open engine does nothing.
    if (m_db)
        return;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (m_options.create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_options.path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is null only when the engine could not allocate one.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // Even a failed open can leave a handle that must be closed.
        sqlite3_close_v2(db);
        throw SqlError("Could not open database file '" + m_options.path + "': " + message);
    }
    m_db = db;
    m_fileWriters = &writersOf(m_options.path);
    // Waits for another process's lock up to the timeout before reporting busy.
    sqlite3_busy_timeout(m_db, m_options.busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // A double-quoted word is an identifier, never a string that slipped through.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    try {
        // A negative cache_size is in KiB, here 256 KiB.
        executeScript(
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-256;");
        // Reading a table through its schema verifies that the file is a database at all.
        executeScript("SELECT count(*) FROM sqlite_master;");
    } catch (...) {
        // Closes first, so a failed open leaves m_db null and a later call retries from the start.
        close();
        throw;
    }
    jet::prepareJetConnection(m_db);
}

void SqliteEngine::close()
{
    // Closing releases the writer turn, so other engines on the file are not blocked by an
    // abandoned transaction.
    if (m_transactionLock.owns_lock())
        m_transactionLock.unlock();
    if (m_db) {
        // close_v2 defers the close until cursors still alive have been finalised.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3 *SqliteEngine::connection()
{
    // Every statement path opens on demand.
    if (!m_db)
        open();
    return m_db;
}

std::unique_ptr<SqliteCursor> SqliteEngine::prepare(const std::string &sql,
                                                    const std::vector<Value> &params)
{
    sqlite3 *db = connection();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    // Only the first statement in the text is compiled; the rest is not run.
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, &tail) != SQLITE_OK)
        throw SqlError(sqlite3_errmsg(db));
    // Text holding only whitespace or comments compiles to no statement.
    if (!st)
        throw SqlError("Empty query text");
    try {
        // The engine counts by the highest index, so "?1 = ?1" expects one parameter.
        if (sqlite3_bind_parameter_count(st) != int(params.size()))
            throw SqlError("Query expects " + std::to_string(sqlite3_bind_parameter_count(st))
                           + " parameters, " + std::to_string(params.size()) + " given");
        for (std::size_t i = 0; i < params.size(); ++i)
            bindValue(st, int(i) + 1, params[i]);
        return std::make_unique<SqliteCursor>(db, st);
    } catch (...) {
        // Until the cursor owns the statement, nobody else finalises it.
        sqlite3_finalize(st);
        throw;
    }
}

std::unique_ptr<DbCursor> SqliteEngine::query(const std::string &sql,
                                              const std::vector<Value> &params)
{
    auto cursor = prepare(sql, params);
    // From here the cursor finalises the statement, also when its first step fails (a busy
    // database): a statement left behind would keep the connection's transaction open.
    cursor->start();
    return cursor;
}

std::int64_t SqliteEngine::execute(const std::string &sql, const std::vector<Value> &params)
{
    auto cursor = prepare(sql, params);
    sqlite3 *db = m_db;
    std::unique_lock<std::mutex> statementLock;
    // Inside a transaction begin already holds the file's mutex; read-only statements take no
    // turn.
    if (!cursor->isReadOnly() && !m_transactionLock.owns_lock())
        statementLock = std::unique_lock(*m_fileWriters);
    cursor->start();
    // Rows a statement happens to return are stepped over in batches, never all held at once.
    std::vector<Row> ignored;
    while (!cursor->atEnd()) {
        ignored.clear();
        cursor->fetch(256, ignored);
    }
    // Rows changed by the last insert, update or delete on this connection.
    return sqlite3_changes64(db);
}

std::vector<std::string> SqliteEngine::parameterNames(const std::string &sql)
{
    sqlite3 *db = connection();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw SqlError(sqlite3_errmsg(db));
    std::vector<std::string> names;
    const int n = st ? sqlite3_bind_parameter_count(st) : 0;
    for (int i = 1; i <= n; ++i) {
        // "?NNN" is a numbered mark, not a name
        const char *name = sqlite3_bind_parameter_name(st, i);
        // The prefix character is dropped, e.g. ":id" gives "id"; a plain "?" has no name and also
        // gives "".
        names.emplace_back(name && name[0] != '?' ? name + 1 : "");
    }
    sqlite3_finalize(st);
    return names;
}

void SqliteEngine::executeScript(const std::string &sql)
{
    sqlite3 *db = connection();
    char *error = nullptr;
    // sqlite3_exec runs every statement in the text in order, stopping at the first error.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw SqlError(message);
    }
}

void SqliteEngine::begin()
{
    connection();
    // The turn is taken before BEGIN; if BEGIN throws, the local lock releases it.
    std::unique_lock lock(*m_fileWriters);
    // IMMEDIATE takes the write lock at once, so two writers wait instead of deadlocking.
    executeScript("BEGIN IMMEDIATE");
    // Kept in the member until commit or rollback.
    m_transactionLock = std::move(lock);
}

void SqliteEngine::commit()
{
    // If COMMIT throws, the turn stays held until rollback releases it.
    executeScript("COMMIT");
    if (m_transactionLock.owns_lock())
        m_transactionLock.unlock();
}

void SqliteEngine::rollback()
{
    // The turn goes to the next writer whatever happens to the rollback itself.
    struct Release
    {
        std::unique_lock<std::mutex> &lock;
        ~Release()
        {
            if (lock.owns_lock())
                lock.unlock();
        }
    } release{m_transactionLock};
    // Autocommit already on means no transaction is open, for instance after the engine rolled one
    // back itself.
    if (m_db && !sqlite3_get_autocommit(m_db))
        executeScript("ROLLBACK");
}

void SqliteEngine::savepoint(const std::string &name)
{
    executeScript("SAVEPOINT " + jet::quotedName(name));
}

void SqliteEngine::releaseSavepoint(const std::string &name)
{
    executeScript("RELEASE " + jet::quotedName(name));
}

void SqliteEngine::rollbackToSavepoint(const std::string &name)
{
    // ROLLBACK TO leaves the savepoint open; the RELEASE then removes it, so the name can be
    // reused.
    executeScript("ROLLBACK TO " + jet::quotedName(name));
    executeScript("RELEASE " + jet::quotedName(name));
}

std::vector<TableEntry> SqliteEngine::tables()
{
    auto cursor = query("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                        "ORDER BY name COLLATE NOCASE",
                        {});
    std::vector<Row> rows;
    // A count of 0 reads every row.
    cursor->fetch(0, rows);
    std::vector<TableEntry> out;
    for (const Row &r : rows) {
        TableEntry e;
        e.name = r[0].toText();
        // Names starting "sqlite_", such as sqlite_sequence, are the engine's own tables.
        const bool system = e.name.rfind("sqlite_", 0) == 0;
        e.type = r[1].toText() == "view" ? "VIEW" : (system ? "SYSTEM TABLE" : "TABLE");
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace ko::db
