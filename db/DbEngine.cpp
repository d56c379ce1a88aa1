/*
 * Fallback transaction helpers for engines that cannot batch round trips. Each step is its own
 * call, in order, and a failing query is kept in its outcome instead of thrown.
 */
#include "db/DbEngine.h"

#include <exception>

namespace ko::db {

std::vector<QueryOutcome> DbEngine::commitThenQuery(const std::vector<EngineQuery> &queries)
{
    commit();
    std::vector<QueryOutcome> outcomes(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        try {
            // A failing query records only its message, and the queries after it still run.
            outcomes[i].cursor = query(queries[i].sql, queries[i].params);
        } catch (const std::exception &e) {
            outcomes[i].error = e.what();
        }
    }
    return outcomes;
}

SingleRowOutcome DbEngine::runSingleRow(const EngineQuery &statement,
                                        const std::vector<EngineQuery> &queries)
{
    SingleRowOutcome outcome;
    begin();
    try {
        outcome.changed = execute(statement.sql, statement.params);
        outcome.reads = commitThenQuery(queries);
    } catch (const std::exception &e) {
        outcome.changed = 0;
        outcome.error = e.what();
        try {
            rollback();
        } catch (const std::exception &) {
            // Nothing of the failed statement is left to undo.
        }
    }
    return outcome;
}

} // namespace ko::db
