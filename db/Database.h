#pragma once

#include "db/DbEngine.h"
#include "jet/JetTranslator.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ko::db {

/// Whether a text is in the clients' dialect (translated first) or already the engine's.
enum class SqlForm { Jet, Native };

/// One connection to one database: the rules every engine shares (lazy open, the statement
/// hook, dialect translation, column types from the schema) around the small engine part.
class Database
{
public:
    /// Sees every statement before it runs; returning false cancels it.
    using StatementHook = std::function<bool(const std::string &statement)>;

    Database(std::unique_ptr<DbEngine> engine, jet::Dialect dialect,
             const schema::SchemaCatalog &schema);
    ~Database();

    void open() { m_engine->open(); }
    void close() { m_engine->close(); }
    bool isOpen() const { return m_engine->isOpen(); }
    DbEngine &engine() { return *m_engine; }
    const schema::SchemaCatalog &schema() const { return m_schema; }

    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }

    jet::Translation translate(std::string_view text) const;

    /// Runs a query; the first packet is read by the caller.
    std::unique_ptr<DbCursor> query(std::string_view text, const std::vector<Value> &params = {},
                                    SqlForm form = SqlForm::Jet);
    /// Runs a statement and returns the number of rows it changed.
    std::int64_t execute(std::string_view text, const std::vector<Value> &params = {},
                         SqlForm form = SqlForm::Jet);
    /// Runs a text: rows come back for a query, nothing for a statement.
    std::unique_ptr<DbCursor> run(std::string_view text, const std::vector<Value> &params,
                                  std::int64_t *changed = nullptr);

    /// The parameters a text expects, without running it.
    std::vector<std::string> parameterNames(std::string_view text);

    std::vector<TableEntry> tables();

    void begin() { m_engine->begin(); }
    void commit() { m_engine->commit(); }
    /// Commits, then runs queries in the engine's dialect (each through the statement hook, its
    /// columns' types settled) outside the transaction, in as few round trips as the engine can.
    /// Throws when the commit fails; a query that fails or is refused only lacks its rows.
    std::vector<QueryOutcome> commitThenQuery(const std::vector<EngineQuery> &queries);
    void rollback() { m_engine->rollback(); }
    /// Runs a statement that changes one row at most (see DbEngine::runsSingleRowFaster) in a
    /// transaction of its own, then the queries, when the engine saves round trips that way;
    /// nothing otherwise, and the caller runs it in a transaction of its own making. Texts in the
    /// engine's dialect, each through the statement hook; a refused statement is its outcome's
    /// error.
    std::optional<SingleRowOutcome> runSingleRow(const std::string &table,
                                                 const std::vector<std::string> &keyColumns,
                                                 const EngineQuery &statement,
                                                 const std::vector<EngineQuery> &queries);

private:
    enum class Expect { Any, Rows };
    /// Translates (for Jet texts) and passes the statement hook; returns the engine's text.
    std::string prepare(std::string_view text, SqlForm form, Expect expect,
                        bool *returnsRows = nullptr);
    void resolveTypes(DbCursor &cursor) const;
    /// Passes each query through the statement hook; those it refuses get their error at once.
    std::vector<EngineQuery> admitQueries(const std::vector<EngineQuery> &queries,
                                          std::vector<QueryOutcome> &outcomes,
                                          std::vector<std::size_t> &sentIndex);
    /// Puts the outcomes of the admitted queries in their places, types settled.
    void placeOutcomes(std::vector<QueryOutcome> &ran, const std::vector<std::size_t> &sentIndex,
                       std::vector<QueryOutcome> &outcomes) const;

    std::unique_ptr<DbEngine> m_engine;
    jet::JetTranslator m_translator;
    const schema::SchemaCatalog &m_schema;
    StatementHook m_hook;
    mutable std::optional<std::string> m_lastText;
    mutable jet::Translation m_lastTranslation;
};

/// Rolls the transaction back unless it was committed.
class TransactionGuard
{
public:
    explicit TransactionGuard(Database &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();
    /// Commits, then runs the queries: see Database::commitThenQuery.
    std::vector<QueryOutcome> commitThenQuery(const std::vector<EngineQuery> &queries);

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace ko::db
