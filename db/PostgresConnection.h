#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace ko::db {

/// libpq's keyword/value connection parameters, in order (later keys win, as libpq reads them).
using PostgresParams = std::vector<std::pair<std::string, std::string>>;

/// Frees a libpq result.
struct PostgresResultFree
{
    void operator()(pg_result *r) const;
};
using PostgresResult = std::unique_ptr<pg_result, PostgresResultFree>;

/// Parameters of one statement as libpq takes them.
struct PostgresBinding
{
    std::vector<std::string> storage;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<unsigned int> types;
};

/// One statement sent in a pipeline, and what came of it: its result, or its error (a statement
/// after a failed one is not run and gets the first failure's message).
struct PostgresStep
{
    std::string sql;
    const PostgresBinding *binding = nullptr;
    PostgresResult result;
    std::string error;
    /// Kept prepared on the connection: a statement the server runs again and again is parsed
    /// and planned once.
    bool prepared = false;
};

/// One libpq connection, shared by the engine and the cursors it opened: opens again after a
/// lost connection, and counts the openings so that a cursor knows when its rows went with the
/// old one.
class PostgresConnection
{
public:
    explicit PostgresConnection(PostgresParams params);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection &) = delete;
    PostgresConnection &operator=(const PostgresConnection &) = delete;

    void open();
    void close();
    bool isOpen() const { return m_conn != nullptr; }
    /// Opens the connection when it is closed or was lost.
    pg_conn *handle();
    /// How many times the connection has been opened; a cursor of an earlier opening is gone.
    std::uint64_t generation() const { return m_generation; }
    bool inTransaction() const;
    /// Whether the open transaction has failed (only a rollback is accepted now).
    bool transactionFailed() const;

    /// Opens the transaction that held cursors are declared in; it stays open, so that their
    /// first rows come without the whole result being stored first, until settleHold.
    void beginHold();
    /// Commits the transaction of beginHold (storing the rest of its cursors' rows on the
    /// server), or rolls it back when it failed; nothing when there is none.
    void settleHold();
    bool holdOpen() const { return m_holdOpen; }

    /// Whether a caller's transaction is open: a connection lost meanwhile is not opened again
    /// behind its back (what follows would run outside the transaction) until it ends.
    void setCallerTransaction(bool open) { m_callerTransaction = open; }
    bool callerTransaction() const { return m_callerTransaction; }

    /// Queues a statement without parameters or rows (BEGIN, SAVEPOINT, RELEASE): it goes to
    /// the server with the next statement, in the same round trip.
    void defer(std::string sql);
    /// Forgets the queued statements: a rollback makes them moot.
    void dropDeferred() { m_deferred.clear(); }
    /// Sends the steps in one pipeline, one round trip, and gives each its result or error;
    /// throws only when the connection fails.
    void pipeline(std::vector<PostgresStep> &steps);

    /// Runs one statement (after the queued ones); throws SqlError with the server's message
    /// when it, or a queued one, fails.
    PostgresResult run(const std::string &sql, const PostgresBinding *binding = nullptr);
    /// A libpq call that returned a result (or none): checks it, and notices a lost connection.
    PostgresResult check(pg_result *result);

    /// The table and column names of a result column's origin (empty for expressions).
    std::pair<std::string, std::string> origin(unsigned int tableOid, int column);
    /// Whether one of the table's unique indexes (plain columns, no condition) lies wholly
    /// within `columns`; looked up once a table and remembered.
    bool hasUniqueKeyWithin(const std::string &table, const std::vector<std::string> &columns);
    /// The name of a type; extension types are looked up once and remembered.
    std::string typeName(unsigned int oid);

    static std::string describeParams(const PostgresParams &params);

private:
    void lookUpTypes(const std::string &where);
    /// The queued statements as steps of a pipeline; the queue is empty afterwards.
    std::vector<PostgresStep> takeDeferred();
    /// Reads one pipelined statement's result; a failure is remembered as the first error.
    void readStep(PostgresStep &step, std::string &firstError);
    /// Reads up to and including the next sync point's result.
    void readSync();
    /// Sends one step: by the name of its prepared statement when it has one (preparing it
    /// first when new, then `preparing` is that name), else as text.
    bool sendStep(const PostgresStep &step, std::string &preparing);
    /// Forgets every prepared statement, here and on the server (a table changed under them).
    void forgetPrepared();
    /// Sends the queued statements and this one in one pipeline and reads their results.
    PostgresResult runPipelined(const std::string &sql, const PostgresBinding *binding);
    [[noreturn]] void fail(const std::string &message);

    PostgresParams m_params;
    pg_conn *m_conn = nullptr;
    std::uint64_t m_generation = 0;
    bool m_holdOpen = false;          ///< the transaction of beginHold is open
    bool m_callerTransaction = false; ///< between a caller's begin and its commit or rollback
    std::vector<std::string> m_deferred;
    std::map<unsigned int, std::string> m_types;
    std::map<unsigned int, std::map<int, std::string>> m_columns;
    std::map<unsigned int, std::string> m_tables;
    std::map<std::string, std::vector<std::vector<std::string>>> m_uniqueKeys;
    std::map<std::string, std::string> m_prepared; ///< statement and parameter types → name
    std::uint64_t m_nextPrepared = 1;
};

} // namespace ko::db
