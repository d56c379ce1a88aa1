/*
 * Wraps one libpq connection: opening it with fixed session settings, running statements one by
 * one or batched in pipeline mode, and caching catalogue lookups. Statements queued with defer go
 * ahead of the next run or pipeline in the same round trip, and run switches to a pipeline
 * whenever something is queued. Prepared statements are keyed by text and parameter types, and are
 * all dropped with DEALLOCATE ALL past a limit or when the server reports a changed result type.
 * Each successful open bumps the generation and clears the table, column, key and prepared caches.
 * Errors become SqlError through fail, which also closes a lost connection.
 */
#include "db/PostgresConnection.h"

#include "jet/QuotedName.h"
#include "shared/Error.h"
#include "shared/sql/SqlLiterals.h"

#include <libpq-fe.h>

#include <algorithm>

namespace ko::db {

namespace {

// Drops the trailing newlines and spaces of libpq messages, so that they read well inside a longer
// message.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

void PostgresResultFree::operator()(pg_result *r) const
{
    PQclear(r);
}

PostgresConnection::PostgresConnection(PostgresParams params)
    : m_params(std::move(params))
{}

PostgresConnection::~PostgresConnection()
{
    close();
}

// Builds the target named in connection errors from the host, port, dbname and user keys; later
// duplicates overwrite earlier ones. For example dbname=shop, host=db1, port=5432, user=ko gives
// "database 'shop' on db1:5432 as ko"; a port without a host is left out.
std::string PostgresConnection::describeParams(const PostgresParams &params)
{
    std::string host, port, dbname, user;
    for (const auto &[k, v] : params) {
        if (k == "host")
            host = v;
        else if (k == "port")
            port = v;
        else if (k == "dbname")
            dbname = v;
        else if (k == "user")
            user = v;
    }
    std::string out = "database '" + dbname + "'";
    if (!host.empty())
        out += " on " + host + (port.empty() ? "" : ":" + port);
    if (!user.empty())
        out += " as " + user;
    return out;
}

void PostgresConnection::open()
{
    // Already connected: nothing to do. Otherwise any broken handle is finished first.
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    close();
    // libpq takes parallel keyword and value arrays ended by null; the c_str pointers stay valid
    // because m_params does not change meanwhile.
    std::vector<const char *> keys, values;
    for (const auto &[k, v] : m_params) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname is 0, so a dbname value is taken as a plain name and is not parsed as a
    // connection string.
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn)
        throw SqlError("Could not connect to PostgreSQL: out of memory");
    // A failed connection still returns a handle, which must be finished after its message is
    // read.
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = trimmed(PQerrorMessage(conn));
        PQfinish(conn);
        throw SqlError("Could not connect to the " + describeParams(m_params) + ": " + message);
    }
    m_conn = conn;
    // A new generation tells cursors from the previous session that their server-side state is
    // gone.
    ++m_generation;
    m_columns.clear();
    m_tables.clear();
    m_uniqueKeys.clear();
    m_prepared.clear();
    try {
        // Texts travel as UTF-8 and dates in the one form the layer reads back.
        run("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
            "SET IntervalStyle = 'postgres'; SET standard_conforming_strings = on");
        // Puts citext in the type cache up front, since an extension type's oid is not fixed.
        lookUpTypes("typname IN ('citext')");
    } catch (...) {
        close();
        throw;
    }
}

void PostgresConnection::close()
{
    // Also ends any hold and drops queued statements, since both belong to the session being
    // closed.
    m_holdOpen = false;
    m_deferred.clear();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

pg_conn *PostgresConnection::handle()
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // Inside a caller's transaction a reconnect is refused: a new session would run the rest
        // outside that transaction.
        if (m_callerTransaction)
            throw SqlError("The connection to the database was lost in the middle of a "
                           "transaction: nothing of it was kept");
        open();
    }
    return m_conn;
}

void PostgresConnection::beginHold()
{
    run("BEGIN");
    // The flag is set only after BEGIN succeeded, so a failed BEGIN leaves settleHold nothing to
    // end.
    m_holdOpen = true;
}

void PostgresConnection::settleHold()
{
    if (!m_holdOpen)
        return;
    // The flag is cleared first, so a failing COMMIT or ROLLBACK is not tried again by a later
    // call.
    m_holdOpen = false;
    if (!m_conn)
        return;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    // Goes by the server's own status: commit when healthy, roll back when failed, and send
    // nothing when idle.
    if (s == PQTRANS_INTRANS)
        run("COMMIT");
    else if (s == PQTRANS_INERROR)
        run("ROLLBACK"); // a cursor's failed read: the cursors of the transaction are gone
}

bool PostgresConnection::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    // A command still in progress also counts as being inside a transaction.
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

bool PostgresConnection::transactionFailed() const
{
    return m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

void PostgresConnection::fail(const std::string &message)
{
    // Never returns. A dropped connection is closed here so that the next handle call reconnects;
    // an ordinary statement error leaves the session as it is.
    if (m_conn && PQstatus(m_conn) != CONNECTION_OK) {
        // Whatever was open on the old connection is gone; the next request connects again.
        close();
        throw SqlError("The connection to the database was lost: " + message);
    }
    throw SqlError(message);
}

PostgresResult PostgresConnection::check(pg_result *raw)
{
    PostgresResult result(raw);
    // A null result means libpq produced none, so the connection's own message is used instead.
    if (!result)
        fail(m_conn ? trimmed(PQerrorMessage(m_conn)) : "not connected");
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    std::string message = trimmed(PQresultErrorMessage(result.get()));
    // Strips libpq's eight-character severity prefix (ERROR and two spaces), leaving only the
    // server's text.
    if (message.rfind("ERROR:  ", 0) == 0)
        message = message.substr(8);
    if (message.empty())
        message = trimmed(PQerrorMessage(m_conn));
    // fail always throws, so no return is needed after it.
    fail(message);
}

void PostgresConnection::defer(std::string sql)
{
    m_deferred.push_back(std::move(sql));
}

std::vector<PostgresStep> PostgresConnection::takeDeferred()
{
    std::vector<PostgresStep> steps;
    // Each queued text becomes a parameterless, unprepared step.
    for (std::string &sql : m_deferred)
        steps.push_back({std::move(sql), nullptr, nullptr, {}, false});
    m_deferred.clear();
    return steps;
}

namespace {

/// How many statements a connection keeps prepared; past it they are all forgotten.
constexpr std::size_t maxPrepared = 200;

// The same text with different parameter types must be prepared separately, so each type oid is
// appended on its own line. For example "SELECT $1" with types 23 and 25 gives "SELECT
// $1\n23\n25".
std::string preparedKey(const PostgresStep &step)
{
    std::string key = step.sql;
    if (step.binding) {
        for (unsigned int type : step.binding->types)
            key += "\n" + std::to_string(type);
    }
    return key;
}

} // namespace

bool PostgresConnection::sendStep(const PostgresStep &step, std::string &preparing)
{
    const PostgresBinding *b = step.binding;
    const int count = b ? int(b->values.size()) : 0;
    // Without parameters, null arrays are passed to libpq.
    const char *const *values = count ? b->values.data() : nullptr;
    const int *lengths = count ? b->lengths.data() : nullptr;
    const int *formats = count ? b->formats.data() : nullptr;
    preparing.clear();
    if (!step.prepared)
        return PQsendQueryParams(m_conn, step.sql.c_str(), count, count ? b->types.data() : nullptr,
                                 values, lengths, formats, 0);
    const std::string key = preparedKey(step);
    auto known = m_prepared.find(key);
    std::string name;
    if (known != m_prepared.end()) {
        name = known->second;
    } else {
        // Names count up per connection object; neither open nor forgetPrepared resets the
        // counter, so a name is never reused.
        name = "ko_p" + std::to_string(m_nextPrepared++);
        if (!PQsendPrepare(m_conn, name.c_str(), step.sql.c_str(), count,
                           count ? b->types.data() : nullptr))
            return false;
        // `preparing` tells pipeline that a Parse result comes before this step's own result. The
        // name is remembered only if that Parse succeeded.
        preparing = name;
    }
    return PQsendQueryPrepared(m_conn, name.c_str(), count, values, lengths, formats, 0);
}

void PostgresConnection::forgetPrepared()
{
    m_prepared.clear();
    // The server-side deallocation is queued, so it travels at the head of the next round trip.
    defer("DEALLOCATE ALL");
}

void PostgresConnection::pipeline(std::vector<PostgresStep> &steps)
{
    PGconn *conn = handle();
    // Past the limit the whole cache is dropped, not just its oldest entries.
    if (m_prepared.size() > maxPrepared)
        forgetPrepared();
    // Queued statements go first so they run before the caller's steps. They are removed again at
    // the end, so the caller's indexes still match its own steps.
    std::vector<PostgresStep> queued = takeDeferred();
    steps.insert(steps.begin(), std::make_move_iterator(queued.begin()),
                 std::make_move_iterator(queued.end()));
    if (!PQenterPipelineMode(conn))
        fail(trimmed(PQerrorMessage(conn)));
    bool sent = true;
    std::vector<std::string> preparing(steps.size());
    // Sending stops at the first failed send; the send result decides whether pipeline throws once
    // reading ends.
    for (std::size_t i = 0; i < steps.size() && sent; ++i)
        sent = sendStep(steps[i], preparing[i]);
    // The sync point closes the batch: the server skips the statements after a failed one until it
    // reaches the sync.
    sent = sent && PQpipelineSync(conn);
    // Each statement's results end with a null; the sync point ends the pipeline.
    std::string firstError;
    bool planChanged = false;
    // Reading stops if the connection drops.
    for (std::size_t i = 0; i < steps.size() && PQstatus(conn) == CONNECTION_OK; ++i) {
        if (!preparing[i].empty()) {
            // A new preparation yields its own result ahead of the execution's; it is read into a
            // throwaway step.
            PostgresStep preparation{steps[i].sql, nullptr, nullptr, {}, false};
            readStep(preparation, firstError);
            if (preparation.error.empty())
                m_prepared[preparedKey(steps[i])] = preparing[i];
        }
        readStep(steps[i], firstError);
        // A table changed since a statement was prepared: prepare afresh from now on.
        planChanged = planChanged
                      || (steps[i].prepared
                          && steps[i].error.find("cached plan must not change result type")
                                     != std::string::npos);
    }
    // Results are drained up to the sync so that the connection can leave pipeline mode and take
    // plain commands again.
    readSync();
    PQexitPipelineMode(conn);
    steps.erase(steps.begin(), steps.begin() + std::ptrdiff_t(queued.size()));
    // Only a failed send or a lost connection throws. Statement errors stay in the steps, and a
    // failed queued statement shows through the inherited error of the caller's steps.
    if (!sent || PQstatus(conn) != CONNECTION_OK)
        fail(trimmed(PQerrorMessage(conn)));
    if (planChanged)
        forgetPrepared();
}

void PostgresConnection::readStep(PostgresStep &step, std::string &firstError)
{
    PostgresResult own;
    // Reads results up to the null that ends this statement and keeps the last one; getting no
    // result at all counts as fatal.
    while (PGresult *r = PQgetResult(m_conn))
        own.reset(r);
    const ExecStatusType status = own ? PQresultStatus(own.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        step.result = std::move(own);
        return;
    }
    // Only the first fatal error is recorded. Statements skipped after it are not fatal but
    // inherit its message, so every step after a failure carries the same text.
    if (status == PGRES_FATAL_ERROR && firstError.empty()) {
        firstError
                = own ? trimmed(PQresultErrorMessage(own.get())) : trimmed(PQerrorMessage(m_conn));
        if (firstError.rfind("ERROR:  ", 0) == 0)
            firstError = firstError.substr(8);
    }
    step.error = firstError.empty() ? "The statement did not run" : firstError;
}

void PostgresConnection::readSync()
{
    // Throws results away until the sync marker, or until none remain.
    while (PGresult *r = PQgetResult(m_conn)) {
        const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced)
            break;
    }
}

PostgresResult PostgresConnection::runPipelined(const std::string &sql,
                                                const PostgresBinding *binding)
{
    std::vector<PostgresStep> steps;
    steps.push_back({sql, binding, nullptr, {}, false});
    // The caller's statement is the last step. Its error, whether its own or inherited from a
    // failed queued statement, is the one thrown.
    pipeline(steps); // a queued statement's failure is the failure of the ones after it
    if (!steps.back().error.empty())
        fail(steps.back().error);
    return std::move(steps.back().result);
}

PostgresResult PostgresConnection::run(const std::string &sql, const PostgresBinding *binding)
{
    if (!m_deferred.empty())
        return runPipelined(sql, binding);
    PGconn *conn = handle();
    // With no parameters: PQexec accepts several statements separated by semicolons (open relies
    // on this), while an empty binding goes through PQexecParams, which takes a single statement.
    if (!binding || binding->values.empty())
        return check(
                binding ? PQexecParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                        : PQexec(conn, sql.c_str()));
    return check(PQexecParams(conn, sql.c_str(), int(binding->values.size()), binding->types.data(),
                              binding->values.data(), binding->lengths.data(),
                              binding->formats.data(), 0));
}

void PostgresConnection::lookUpTypes(const std::string &where)
{
    // Adds an oid-to-name entry to m_types for each row matched by the caller's WHERE text.
    PostgresResult r = run("SELECT oid, typname FROM pg_catalog.pg_type WHERE " + where);
    for (int i = 0; i < PQntuples(r.get()); ++i)
        m_types[unsigned(std::stoul(PQgetvalue(r.get(), i, 0)))] = PQgetvalue(r.get(), i, 1);
}

bool PostgresConnection::hasUniqueKeyWithin(const std::string &table,
                                            const std::vector<std::string> &columns)
{
    auto known = m_uniqueKeys.find(table);
    // Each table is looked up once. An unknown name gives a null regclass and no rows, so an empty
    // key list is cached for it.
    if (known == m_uniqueKeys.end()) {
        // Partial and expression indexes do not make rows unique by plain equality.
        PostgresResult r = run("SELECT i.indexrelid, a.attname FROM pg_catalog.pg_index i "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid "
                               "AND a.attnum = ANY (i.indkey) "
                               "WHERE i.indrelid = pg_catalog.to_regclass("
                               + sql::quoteText(jet::quotedName(table))
                               + ") AND i.indisunique AND i.indpred IS NULL "
                                 "AND i.indexprs IS NULL ORDER BY i.indexrelid");
        std::vector<std::vector<std::string>> keys;
        std::string index;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            // Rows come ordered by index, so a new indexrelid starts a new key. For example rows
            // (101,id), (102,a), (102,b) give the keys {id} and {a,b}.
            if (index != PQgetvalue(r.get(), i, 0)) {
                index = PQgetvalue(r.get(), i, 0);
                keys.emplace_back();
            }
            keys.back().push_back(PQgetvalue(r.get(), i, 1));
        }
        known = m_uniqueKeys.emplace(table, std::move(keys)).first;
    }
    for (const auto &key : known->second) {
        // A key qualifies when all of its columns are among the given ones. With columns {a,b,c},
        // {a,b} qualifies and {a,d} does not; with no columns given, no key qualifies.
        bool within = !key.empty();
        for (const std::string &column : key)
            within = within && std::find(columns.begin(), columns.end(), column) != columns.end();
        if (within)
            return true;
    }
    return false;
}

std::string PostgresConnection::typeName(unsigned int oid)
{
    auto it = m_types.find(oid);
    if (it == m_types.end()) {
        // In a failed transaction the server refuses every query, so an empty name is returned
        // without being cached.
        if (transactionFailed())
            return {};
        lookUpTypes("oid = " + std::to_string(oid));
        it = m_types.find(oid);
        // An oid the catalogue lacks is cached as empty, so it is not looked up again.
        if (it == m_types.end())
            it = m_types.emplace(oid, std::string()).first;
    }
    return it->second;
}

std::pair<std::string, std::string> PostgresConnection::origin(unsigned int tableOid, int column)
{
    // A result column computed from an expression has no table oid or column number, so its origin
    // is empty.
    if (tableOid == InvalidOid || column <= 0)
        return {};
    auto table = m_tables.find(tableOid);
    if (table == m_tables.end()) {
        if (transactionFailed())
            return {};
        const std::string oid = std::to_string(tableOid);
        PostgresResult r = run("SELECT c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                               "WHERE c.oid = "
                               + oid + " AND a.attnum > 0 AND NOT a.attisdropped");
        std::string name;
        // All of the table's columns are cached at once, keyed by attnum, so later columns of the
        // same table need no query.
        auto &columns = m_columns[tableOid];
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            name = PQgetvalue(r.get(), i, 0);
            columns[std::stoi(PQgetvalue(r.get(), i, 1))] = PQgetvalue(r.get(), i, 2);
        }
        // The table is cached even when the query finds no rows, with an empty name.
        table = m_tables.emplace(tableOid, name).first;
    }
    const auto &columns = m_columns[tableOid];
    const auto c = columns.find(column);
    return {table->second, c == columns.end() ? std::string() : c->second};
}

} // namespace ko::db
