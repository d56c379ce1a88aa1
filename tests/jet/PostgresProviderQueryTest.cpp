#include "jet/SqliteJetFunctions.h"
#include "shared/schema/SchemaCatalog.h"
#include "tests/jet/JetTestDatabase.h"
#include "tests/jet/PgJetDatabase.h"

#include <gtest/gtest.h>

namespace ko::jet::test {
namespace {

bool runs(JetEngineDatabase &db, const std::string &jet, std::string &error)
{
    try {
        db.rows(jet);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

// The queries of the server's own providers are the texts clients send most: each one that runs
// on SQLite, translated for PostgreSQL, runs on the tables as PostgreSQL holds them.
TEST(JetPostgresProviders, EveryProviderQueryThatRunsOnSqliteRunsOnPostgres)
{
    const auto &schema = schema::SchemaCatalog::instance();
    JetTestDatabase sqlite(textCollation, schema);
    PgJetDatabase pg(schema);
    int ran = 0;
    for (const auto &p : schema.providers()) {
        if (p.generic)
            continue;
        std::string sqliteError, pgError;
        const bool onSqlite = runs(sqlite, p.sql, sqliteError);
        ran += onSqlite;
        EXPECT_EQ(runs(pg, p.sql, pgError), onSqlite)
                << p.name << ": " << p.sql << "\nSQLite: " << sqliteError
                << "\nPostgreSQL: " << pgError;
    }
    EXPECT_GT(ran, 100); // the catalogue was read, not an empty one
}

} // namespace
} // namespace ko::jet::test
