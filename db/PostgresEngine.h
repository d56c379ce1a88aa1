#pragma once

#include "db/DbEngine.h"
#include "db/PostgresConnection.h"

#include <memory>
#include <string>

namespace ko::db {

/// PostgreSQL behind the database layer, through libpq: one connection, opened again after it
/// was lost; packets from held server-side cursors that outlive the module's transactions.
class PostgresEngine final : public DbEngine
{
public:
    explicit PostgresEngine(PostgresParams params);
    ~PostgresEngine() override;

    void open() override;
    void close() override;
    bool isOpen() const override;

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
    std::vector<QueryOutcome> commitThenQuery(const std::vector<EngineQuery> &queries) override;
    bool runsSingleRowFaster(const std::string &table,
                             const std::vector<std::string> &keyColumns) override;
    SingleRowOutcome runSingleRow(const EngineQuery &statement,
                                  const std::vector<EngineQuery> &queries) override;

    std::vector<TableEntry> tables() override;
    void idle() noexcept override;

    PostgresConnection &connection() { return *m_connection; }

private:
    std::unique_ptr<DbCursor> declareCursor(const std::string &sql, const PostgresBinding &binding);
    /// Adds the queries to a pipeline's steps (a query that cannot be sent gets its error at
    /// once); `bindings` must have room for all of them.
    void addQuerySteps(const std::vector<EngineQuery> &queries, std::vector<PostgresStep> &steps,
                       std::vector<PostgresBinding> &bindings, std::vector<QueryOutcome> &outcomes,
                       std::vector<std::size_t> &sent);
    /// Takes the queries' results from the steps that follow `first`.
    void takeQueryResults(std::vector<PostgresStep> &steps, std::size_t first,
                          const std::vector<std::size_t> &sent,
                          std::vector<QueryOutcome> &outcomes);

    std::shared_ptr<PostgresConnection> m_connection;
    std::uint64_t m_nextCursor = 1;
};

} // namespace ko::db
