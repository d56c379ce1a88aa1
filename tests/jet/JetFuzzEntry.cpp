#include "tests/jet/JetFuzzEntry.h"

#include "shared/Error.h"
#include "tests/jet/JetTestDatabase.h"
#include "tests/jet/PgJetDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace ko::jet::test {

namespace {

JetTestDatabase &fuzzDatabase()
{
    static JetTestDatabase database;
    [[maybe_unused]] static const bool seeded = [] {
        database.exec("INSERT INTO DQ VALUES (1,'North',0), (2,'Ünïcode',1)");
        database.exec("INSERT INTO KH (ID, MC, DQID, ZT, JoinDate, LastVisit, Amount, Memo) VALUES"
                      " (1,'Alpha',1,-1,'2024-05-01 00:00:00','2024-05-01 10:00:00',10.5,'x'),"
                      " (2,'beta',2,0,NULL,'1899-12-30 07:00:00',-0.5,NULL)");
        database.exec("INSERT INTO Crm_LinkMan VALUES (1,1,'Li','123'), (2,1,'Wang',NULL)");
        return true;
    }();
    return database;
}

/// A PostgreSQL test database when KO_PG_CONNINFO names a server; null without one.
PgJetDatabase *fuzzPostgres()
{
    static const std::unique_ptr<PgJetDatabase> database = []() -> std::unique_ptr<PgJetDatabase> {
        const char *conninfo = std::getenv("KO_PG_CONNINFO");
        return conninfo && *conninfo ? std::make_unique<PgJetDatabase>() : nullptr;
    }();
    return database.get();
}

// Bounds the work of one statement, so that a slow query reads as the client's, not a hang.
int stopLongRuns(void *steps)
{
    return ++*static_cast<int *>(steps) > 2000;
}

} // namespace

bool postgresAcceptsFuzzInput(PgJetDatabase &db, const std::uint8_t *data, std::size_t size)
{
    Translation t;
    try {
        t = db.translate(std::string(reinterpret_cast<const char *>(data), size));
    } catch (const SqlError &) {
        return true; // refused with a message: fine
    }
    const std::string error = db.syntaxError(t.sql);
    if (!error.empty())
        std::fprintf(stderr, "translated SQL does not parse on PostgreSQL: %s\n%s\n", error.c_str(),
                     t.sql.c_str());
    return error.empty();
}

int runJetFuzzInput(const std::uint8_t *data, std::size_t size)
{
    if (PgJetDatabase *pg = fuzzPostgres()) {
        if (!postgresAcceptsFuzzInput(*pg, data, size))
            std::abort();
    } else {
        // without a server the emitter still runs: it may refuse, never fail otherwise
        static const JetTranslator pgTranslator(JetTestDatabase::catalog(), Dialect::Postgres);
        try {
            pgTranslator.translate(std::string(reinterpret_cast<const char *>(data), size));
        } catch (const SqlError &) {
        }
    }
    JetTestDatabase &database = fuzzDatabase();
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Translation t;
    try {
        t = database.translate(std::string(text));
    } catch (const SqlError &) {
        return 0; // refused with a message: fine
    }
    sqlite3_stmt *stmt = nullptr;
    const int rc
            = sqlite3_prepare_v2(database.db(), t.sql.c_str(), int(t.sql.size()), &stmt, nullptr);
    const std::string error = rc == SQLITE_OK ? "" : sqlite3_errmsg(database.db());
    // Reading statements run too, so that the registered functions see what the fuzzer makes
    // of their arguments; the rows themselves do not matter.
    if (stmt && sqlite3_stmt_readonly(stmt)) {
        int steps = 0;
        sqlite3_progress_handler(database.db(), 100, stopLongRuns, &steps);
        for (int row = 0; row < 20 && sqlite3_step(stmt) == SQLITE_ROW; ++row) {
        }
        sqlite3_progress_handler(database.db(), 0, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    // Unknown names and misuse of aggregates are the client's fault; a syntax error in what we
    // wrote is ours.
    if (error.find("syntax error") != std::string::npos
        || error.find("unrecognized token") != std::string::npos
        || error.find("incomplete input") != std::string::npos) {
        std::fprintf(stderr, "translated SQL does not parse: %s\n%s\n", error.c_str(),
                     t.sql.c_str());
        std::abort();
    }
    return 0;
}

} // namespace ko::jet::test
