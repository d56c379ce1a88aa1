#pragma once

#include "tests/jet/JetEngineDatabase.h"

struct pg_conn;
struct pg_result;

namespace ko::jet::test {

/// The test tables in a throwaway PostgreSQL database, laid out as the server lays out its
/// own: text columns citext, yes/no boolean NOT NULL DEFAULT false, dates timestamp(0), row keys
/// as primary keys, and the translator's functions. Dropped again on destruction.
class PgJetDatabase : public JetEngineDatabase
{
public:
    /// conninfo: libpq keyword/value text of a login allowed to create databases.
    explicit PgJetDatabase(const std::string &conninfo);
    ~PgJetDatabase() override;
    PgJetDatabase(const PgJetDatabase &) = delete;
    PgJetDatabase &operator=(const PgJetDatabase &) = delete;

    Translation translate(const std::string &jetSql) const override;
    std::vector<std::string> rows(const std::string &jetSql) override;
    std::vector<std::string> columnNames(const std::string &jetSql) override;
    int change(const std::string &jetSql) override;
    void exec(const std::string &sql) override;

private:
    void close();
    /// Runs SQL and hands back its result; throws with the engine's message when it failed.
    pg_result *run(pg_conn *conn, const std::string &sql, bool wantRows);

    pg_conn *m_admin = nullptr;
    pg_conn *m_db = nullptr;
    std::string m_name;
    JetTranslator m_translator;
};

} // namespace ko::jet::test
