#pragma once

#include "shared/schema/SchemaCatalog.h"
#include "tests/jet/JetEngineDatabase.h"
#include "tests/support/PgTestDatabase.h"

struct pg_conn;
struct pg_result;

namespace ko::jet::test {

/// The test tables in a throwaway PostgreSQL database (ko::test::PgTestDatabase, through the
/// login KO_PG_CONNINFO names), laid out as the server lays out its own: text columns citext,
/// yes/no boolean NOT NULL DEFAULT false, dates timestamp(0), row keys as primary keys, and the
/// translator's functions. Dropped again on destruction.
class PgJetDatabase : public JetEngineDatabase
{
public:
    /// The tables are those of the catalogue (JetTestDatabase::catalog() unless told otherwise).
    PgJetDatabase();
    explicit PgJetDatabase(const schema::SchemaCatalog &catalog);
    ~PgJetDatabase() override;
    PgJetDatabase(const PgJetDatabase &) = delete;
    PgJetDatabase &operator=(const PgJetDatabase &) = delete;

    Translation translate(const std::string &jetSql) const override;
    std::vector<std::string> rows(const std::string &jetSql) override;
    std::vector<std::string> columnNames(const std::string &jetSql) override;
    int change(const std::string &jetSql) override;
    void exec(const std::string &sql) override;
    /// Prepares translated SQL without running it; the engine's message when it is no valid
    /// syntax, empty otherwise (unknown names and types are the text's own business).
    std::string syntaxError(const std::string &sql);

private:
    /// Runs SQL and hands back its result; throws with the engine's message when it failed.
    pg_result *run(const std::string &sql, bool wantRows);

    ko::test::PgTestDatabase m_database;
    pg_conn *m_db = nullptr;
    JetTranslator m_translator;
};

} // namespace ko::jet::test
