/*
 * Lays out an account database on the PostgreSQL server named by the settings file. create() reads
 * the link settings, opens the database and refuses if it holds any table, then calls layOut.
 * layOut runs the table DDL, the helper functions, the template rows and the counter
 * resynchronisation inside one transaction, committed only at the end.
 */
#include "server/init/PostgresAccount.h"

#include "db/Database.h"
#include "db/PostgresDdl.h"
#include "db/PostgresEngine.h"
#include "jet/PostgresJetFunctions.h"
#include "server/LinkSettings.h"
#include "server/init/TemplateData.h"
#include "shared/Error.h"
#include "shared/IniFile.h"
#include "shared/schema/SchemaCatalog.h"

namespace ko::server {

PostgresAccount::PostgresAccount(const ServerPaths &paths)
    : m_paths(paths)
{}

void PostgresAccount::layOut(db::Database &db)
{
    const auto tables = db.schema().tablesOf(schema::DatabaseKind::Account);
    db::TransactionGuard transaction(db);
    for (const std::string &ddl : db::PostgresDdl::createTables(tables)) {
        try {
            db.execute(ddl, {}, db::SqlForm::Native);
        } catch (const std::exception &e) {
            // Only the first line of the failing DDL is quoted; without a newline find returns
            // npos and the whole statement is kept.
            throw Error("Creating the tables failed at \"" + ddl.substr(0, ddl.find('\n'))
                        + "\": " + e.what());
        }
    }
    // Translated statements call these; the template rows below are translated too.
    for (const std::string &sql : jet::postgresJetFunctions())
        db.execute(sql, {}, db::SqlForm::Native);
    for (const std::string &statement : templateAccountStatements()) {
        try {
            db.execute(statement);
        } catch (const std::exception &e) {
            throw Error("Seeding failed at \"" + statement + "\": " + e.what());
        }
    }
    // Runs after the seed rows, which insert explicit ID values.
    for (const std::string &sql : db::PostgresDdl::resynchroniseCounters(tables))
        db.execute(sql, {}, db::SqlForm::Native);
    transaction.commit();
}

std::vector<std::string> PostgresAccount::create()
{
    // Checked first, so a missing or unreadable file is reported by name before any connection is
    // tried.
    if (!IniFile(m_paths.settingsFile()).load())
        throw Error("Cannot read " + m_paths.settingsFile());
    const LinkSettings settings = loadLinkSettings(m_paths.settingsFile());
    const db::PostgresParams params = postgresParams(settings);
    const std::string where = db::PostgresConnection::describeParams(params);

    db::Database db(std::make_unique<db::PostgresEngine>(params), jet::Dialect::Postgres,
                    schema::SchemaCatalog::instance());
    db.open();
    std::string existing;
    int count = 0;
    // Counts every table but names only the first five: seven tables give "7 tables (a, b, c, d,
    // e, …)".
    for (const db::TableEntry &t : db.tables()) {
        if (++count <= 5)
            existing += (existing.empty() ? "" : ", ") + t.name;
    }
    if (count > 0)
        throw Error("The " + where + " already holds "
                    + (count == 1 ? std::string("a table") : std::to_string(count) + " tables")
                    + " (" + existing + (count > 5 ? ", …" : "")
                    + "): an account database is laid out in an empty database only, and "
                      "nothing was changed");
    layOut(db);
    return {"laid out the account database in the " + where};
}

} // namespace ko::server
