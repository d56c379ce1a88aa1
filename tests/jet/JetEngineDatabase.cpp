/*
 * Chooses the engine behind a JetEngineDatabase: the Sqlite dialect gets a JetTestDatabase, and
 * every other dialect a PgJetDatabase.
 */
#include "tests/jet/JetEngineDatabase.h"

#include "tests/jet/JetTestDatabase.h"
#include "tests/jet/PgJetDatabase.h"

namespace ko::jet::test {

std::unique_ptr<JetEngineDatabase> JetEngineDatabase::open(Dialect dialect)
{
    if (dialect == Dialect::Sqlite)
        return std::make_unique<JetTestDatabase>();
    return std::make_unique<PgJetDatabase>();
}

} // namespace ko::jet::test
