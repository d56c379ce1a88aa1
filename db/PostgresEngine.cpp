#include "db/PostgresEngine.h"

#include "db/PostgresCursor.h"
#include "db/PostgresPlaceholders.h"
#include "jet/QuotedName.h"
#include "shared/Error.h"

#include <libpq-fe.h>

namespace ko::db {

namespace {

constexpr Oid byteaOid = 17;

/// Values travel as text of an unknown type, so that the server reads each as the column or
/// operator it meets wants; only bytes go as binary, which text cannot carry.
PostgresBinding bind(const std::vector<Value> &params)
{
    PostgresBinding b;
    b.storage.reserve(params.size());
    for (const Value &v : params) {
        Oid type = 0;
        int format = 0;
        if (v.isNull()) {
            b.storage.emplace_back();
        } else if (v.isBool()) {
            b.storage.emplace_back(v.toBool() ? "true" : "false");
        } else if (v.isBytes()) {
            b.storage.push_back(v.bytes().data);
            type = byteaOid;
            format = 1;
        } else if (v.isDateTime()) {
            b.storage.push_back(v.dateTime().text);
        } else if (v.isText()) {
            b.storage.push_back(v.text());
        } else {
            b.storage.push_back(v.toText());
        }
        b.types.push_back(type);
        b.formats.push_back(format);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        b.values.push_back(params[i].isNull() ? nullptr : b.storage[i].c_str());
        b.lengths.push_back(int(b.storage[i].size()));
    }
    return b;
}

/// A failed transaction answers COMMIT with a rollback, not with an error.
constexpr const char *rolledBackMessage = "The transaction failed and was rolled back";

bool commitRolledBack(const PostgresResult &commit)
{
    return std::string(PQcmdStatus(commit.get())) == "ROLLBACK";
}

std::string numbered(const std::string &sql, const std::vector<Value> &params)
{
    int expected = 0;
    std::string out = numberPlaceholders(sql, &expected);
    if (expected != int(params.size()))
        throw SqlError("Query expects " + std::to_string(expected) + " parameters, "
                       + std::to_string(params.size()) + " given");
    return out;
}

} // namespace

PostgresEngine::PostgresEngine(PostgresParams params)
    : m_connection(std::make_shared<PostgresConnection>(std::move(params)))
{}

PostgresEngine::~PostgresEngine() = default;

void PostgresEngine::open()
{
    m_connection->open();
}

void PostgresEngine::close()
{
    m_connection->close();
}

bool PostgresEngine::isOpen() const
{
    return m_connection->isOpen();
}

std::unique_ptr<DbCursor> PostgresEngine::declareCursor(const std::string &sql,
                                                        const PostgresBinding &binding)
{
    const std::string name = "ko_c" + std::to_string(m_nextCursor++);
    // Held, the cursor outlives the transactions that applies run meanwhile on this connection;
    // no scroll, since packets are only ever read forward. Declared in autocommit, the whole
    // result would be stored before the first row comes back: in a transaction of its own,
    // kept open until the client has the first packet, the first rows come at once.
    m_connection->beginHold();
    try {
        m_connection->run("DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + sql, &binding);
        return std::make_unique<PostgresCursor>(m_connection, name);
    } catch (...) {
        try {
            m_connection->settleHold();
        } catch (const std::exception &) {
            // The declaration's own error says what went wrong.
        }
        throw;
    }
}

std::unique_ptr<DbCursor> PostgresEngine::query(const std::string &sql,
                                                const std::vector<Value> &params)
{
    const std::string text = numbered(sql, params);
    const PostgresBinding binding = bind(params);
    if ((m_connection->callerTransaction() || m_connection->inTransaction())
        && !m_connection->holdOpen()) {
        // Inside a transaction the rows are few (a row read back, a blob) and read at once.
        return std::make_unique<PostgresCursor>(m_connection, m_connection->run(text, &binding));
    }
    const std::uint64_t generation = m_connection->generation();
    try {
        m_connection->settleHold();
        return declareCursor(text, binding);
    } catch (const SqlError &) {
        // A connection lost while idle is found only by the next statement: a query, which
        // changes nothing, is worth one try on a new connection.
        if (m_connection->isOpen() || m_connection->generation() != generation)
            throw;
    }
    return declareCursor(text, binding);
}

std::int64_t PostgresEngine::execute(const std::string &sql, const std::vector<Value> &params)
{
    const std::string text = numbered(sql, params);
    const PostgresBinding binding = bind(params);
    m_connection->settleHold();
    PostgresResult r = m_connection->run(text, &binding);
    const char *changed = PQcmdTuples(r.get());
    return changed && *changed ? std::stoll(changed) : 0;
}

std::vector<std::string> PostgresEngine::parameterNames(const std::string &sql)
{
    int count = 0;
    numberPlaceholders(sql, &count);
    return std::vector<std::string>(std::size_t(count));
}

void PostgresEngine::executeScript(const std::string &sql)
{
    m_connection->settleHold();
    m_connection->run(sql);
}

void PostgresEngine::begin()
{
    m_connection->settleHold();
    // Sent with the transaction's first statement: an apply waits for fewer round trips.
    m_connection->handle();
    m_connection->defer("BEGIN");
    m_connection->setCallerTransaction(true);
}

void PostgresEngine::commit()
{
    // Whether it succeeds or fails, the transaction is over.
    m_connection->setCallerTransaction(false);
    if (commitRolledBack(m_connection->run("COMMIT")))
        throw SqlError(rolledBackMessage);
}

void PostgresEngine::addQuerySteps(const std::vector<EngineQuery> &queries,
                                   std::vector<PostgresStep> &steps,
                                   std::vector<PostgresBinding> &bindings,
                                   std::vector<QueryOutcome> &outcomes,
                                   std::vector<std::size_t> &sent)
{
    outcomes.resize(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        try {
            std::string text = numbered(queries[i].sql, queries[i].params);
            bindings.push_back(bind(queries[i].params));
            steps.push_back({std::move(text), &bindings.back(), nullptr, {}, true});
            sent.push_back(i);
        } catch (const std::exception &e) {
            outcomes[i].error = e.what();
        }
    }
}

void PostgresEngine::takeQueryResults(std::vector<PostgresStep> &steps, std::size_t first,
                                      const std::vector<std::size_t> &sent,
                                      std::vector<QueryOutcome> &outcomes)
{
    for (std::size_t j = 0; j < sent.size(); ++j) {
        PostgresStep &step = steps[first + j];
        QueryOutcome &out = outcomes[sent[j]];
        if (!step.error.empty()) {
            out.error = step.error;
            continue;
        }
        try {
            out.cursor = std::make_unique<PostgresCursor>(m_connection, std::move(step.result));
        } catch (const std::exception &e) {
            out.error = e.what();
        }
    }
}

std::vector<QueryOutcome> PostgresEngine::commitThenQuery(const std::vector<EngineQuery> &queries)
{
    m_connection->setCallerTransaction(false);
    // The queued statements, the commit and every query travel in one pipeline; a queued
    // statement that fails makes the commit fail with its message.
    std::vector<PostgresStep> steps;
    steps.push_back({"COMMIT", nullptr, nullptr, {}, false});
    std::vector<QueryOutcome> outcomes;
    std::vector<PostgresBinding> bindings;
    bindings.reserve(queries.size());
    std::vector<std::size_t> sent;
    addQuerySteps(queries, steps, bindings, outcomes, sent);
    m_connection->pipeline(steps);
    if (!steps[0].error.empty())
        throw SqlError(steps[0].error);
    if (commitRolledBack(steps[0].result))
        throw SqlError(rolledBackMessage);
    takeQueryResults(steps, 1, sent, outcomes);
    return outcomes;
}

bool PostgresEngine::runsSingleRowFaster(const std::string &table,
                                         const std::vector<std::string> &keyColumns)
{
    if (m_connection->callerTransaction())
        return false;
    return keyColumns.empty() || m_connection->hasUniqueKeyWithin(table, keyColumns);
}

SingleRowOutcome PostgresEngine::runSingleRow(const EngineQuery &statement,
                                              const std::vector<EngineQuery> &queries)
{
    if (m_connection->callerTransaction())
        return DbEngine::runSingleRow(statement, queries);
    m_connection->settleHold();
    // One round trip, one answer: the statement in a transaction of its own, then the queries,
    // which run whatever became of it. A failed statement skips the rest and leaves its
    // transaction to be rolled back; a failed query no longer touches what was committed.
    std::vector<PostgresBinding> bindings;
    bindings.reserve(queries.size() + 1);
    bindings.push_back(bind(statement.params));
    std::vector<PostgresStep> steps;
    steps.push_back({"BEGIN", nullptr, nullptr, {}, false});
    steps.push_back(
            {numbered(statement.sql, statement.params), &bindings.front(), nullptr, {}, true});
    steps.push_back({"COMMIT", nullptr, nullptr, {}, false});
    SingleRowOutcome outcome;
    std::vector<std::size_t> sent;
    addQuerySteps(queries, steps, bindings, outcome.reads, sent);
    m_connection->pipeline(steps);
    for (std::size_t i = 0; i < 3 && outcome.error.empty(); ++i)
        outcome.error = steps[i].error;
    if (outcome.error.empty() && commitRolledBack(steps[2].result))
        outcome.error = rolledBackMessage;
    if (!outcome.error.empty()) {
        if (m_connection->inTransaction())
            m_connection->run("ROLLBACK");
        return outcome;
    }
    const char *changed = PQcmdTuples(steps[1].result.get());
    outcome.changed = changed && *changed ? std::stoll(changed) : 0;
    takeQueryResults(steps, 3, sent, outcome.reads);
    return outcome;
}

void PostgresEngine::rollback()
{
    m_connection->setCallerTransaction(false);
    m_connection->dropDeferred();
    if (!m_connection->isOpen())
        return; // lost with the connection: nothing left to undo
    // The cursors' own transaction is no caller's to undo: it is settled, and kept.
    m_connection->settleHold();
    if (m_connection->inTransaction())
        m_connection->run("ROLLBACK");
}

void PostgresEngine::savepoint(const std::string &name)
{
    m_connection->settleHold();
    m_connection->defer("SAVEPOINT " + jet::quotedName(name));
}

void PostgresEngine::releaseSavepoint(const std::string &name)
{
    m_connection->defer("RELEASE SAVEPOINT " + jet::quotedName(name));
}

void PostgresEngine::rollbackToSavepoint(const std::string &name)
{
    // After an error PostgreSQL refuses every statement of the transaction until this.
    m_connection->run("ROLLBACK TO SAVEPOINT " + jet::quotedName(name));
    m_connection->defer("RELEASE SAVEPOINT " + jet::quotedName(name));
}

void PostgresEngine::idle() noexcept
{
    try {
        m_connection->settleHold();
    } catch (const std::exception &) {
        // The next request on the connection meets the same trouble and reports it.
    }
}

std::vector<TableEntry> PostgresEngine::tables()
{
    m_connection->settleHold();
    PostgresResult r = m_connection->run(
            "SELECT table_name, table_type, table_schema FROM information_schema.tables "
            "WHERE table_schema NOT IN ('information_schema', 'pg_catalog') "
            "AND table_schema = ANY (current_schemas(false)) "
            "ORDER BY lower(table_name), table_name");
    std::vector<TableEntry> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        TableEntry e;
        e.name = PQgetvalue(r.get(), i, 0);
        const std::string type = PQgetvalue(r.get(), i, 1);
        e.type = type == "VIEW" ? "VIEW" : "TABLE";
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace ko::db
