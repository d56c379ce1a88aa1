/*
 * Makes an account file read like one from before its yes/no columns were declared NOT NULL. In
 * one immediate transaction it edits the stored CREATE TABLE text, then raises schema_version so
 * that connections already open read the definition again. Any failure rolls back, closes the
 * handle and rethrows. accountFileOf builds the path of an account file in a server folder.
 */
#include "tests/support/OlderAccountFile.h"

#include <sqlite3.h>

#include <stdexcept>

namespace ko::test {

namespace {

// Turns a failed statement into an exception carrying SQLite's message, and frees that message
// first.
void run(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

int schemaVersion(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &statement, nullptr);
    const int version
            = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    return version;
}

} // namespace

std::string accountFileOf(const std::string &serverFolder, const std::string &account)
{
    // serverFolder must end with a separator. For example, "srv/" and "001" give
    // "srv/data/001/KoData.mdb".
    return serverFolder + "data/" + account + "/KoData.mdb";
}

void allowUnknownYesNo(const std::string &file, const std::string &table)
{
    sqlite3 *db = nullptr;
    // SQLite can hand back a handle even when the open fails, so it is closed before throwing.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file);
    }
    try {
        // Waits up to 5000 ms for locks held by a server that has the file open.
        sqlite3_busy_timeout(db, 5000);
        // Taking the write lock first means no other writer can change the schema between reading
        // the version and writing it back.
        run(db, "BEGIN IMMEDIATE");
        const int version = schemaVersion(db);
        // Dropping a NOT NULL constraint leaves the stored rows as they are; the new schema
        // version makes every connection read the table's definition again.
        run(db, "PRAGMA writable_schema = ON");
        // %Q quotes the table name. The replace applies to every column in that table declared
        // with ' NOT NULL DEFAULT 0'.
        char *update = sqlite3_mprintf("UPDATE sqlite_schema SET sql = replace(sql, ' NOT NULL "
                                       "DEFAULT 0', ' DEFAULT 0') WHERE type = 'table' AND name "
                                       "= %Q",
                                       table.c_str());
        run(db, update);
        sqlite3_free(update);
        run(db, "PRAGMA schema_version = " + std::to_string(version + 1));
        run(db, "PRAGMA writable_schema = OFF");
        run(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace ko::test
