#include "db/DbEngine.h"

#include <exception>

namespace ko::db {

std::vector<QueryOutcome> DbEngine::commitThenQuery(const std::vector<EngineQuery> &queries)
{
    commit();
    std::vector<QueryOutcome> outcomes(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        try {
            outcomes[i].cursor = query(queries[i].sql, queries[i].params);
        } catch (const std::exception &e) {
            outcomes[i].error = e.what();
        }
    }
    return outcomes;
}

} // namespace ko::db
