#include "tests/jet/JetEngineDatabase.h"

#include "tests/jet/JetTestDatabase.h"
#include "tests/jet/PgJetDatabase.h"

#include <cstdlib>
#include <stdexcept>

namespace ko::jet::test {

std::unique_ptr<JetEngineDatabase> JetEngineDatabase::open(Dialect dialect)
{
    if (dialect == Dialect::Sqlite)
        return std::make_unique<JetTestDatabase>();
    return std::make_unique<PgJetDatabase>(postgresConnInfo());
}

std::string postgresConnInfo()
{
    const char *conninfo = std::getenv("KO_PG_CONNINFO");
    if (!conninfo || !*conninfo)
        throw std::runtime_error("KO_PG_CONNINFO is not set: the PostgreSQL tests need a login "
                                 "allowed to create databases (scripts/test.sh starts one)");
    return conninfo;
}

} // namespace ko::jet::test
