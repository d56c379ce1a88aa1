/*
 * Creates the server's data folder and the SQLite files it needs, each built under a temporary
 * name and renamed only when complete. create() makes the folder owner-only and builds the system
 * and template databases if they are missing. It then copies the template into the first account
 * database, so the template must exist before that copy.
 */
#include "server/init/DataFolder.h"

#include "db/Database.h"
#include "db/SqliteDdl.h"
#include "db/SqliteEngine.h"
#include "server/init/TemplateData.h"
#include "shared/Error.h"
#include "shared/schema/SchemaCatalog.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace ko::server {

DataFolder::DataFolder(const ServerPaths &paths)
    : m_paths(paths)
{}

void DataFolder::createDatabase(const std::string &path, bool systemDatabase,
                                const std::vector<std::string> &statements)
{
    const auto &schema = schema::SchemaCatalog::instance();
    const std::string building = path + ".new";
    // A .new file left by an earlier failed run is removed, so the build starts from an empty
    // file.
    fs::remove(building);
    {
        db::SqliteOptions options;
        options.path = building;
        options.create = true;
        db::Database db(std::make_unique<db::SqliteEngine>(options), jet::Dialect::Sqlite, schema);
        db::TransactionGuard transaction(db);
        const auto kind
                = systemDatabase ? schema::DatabaseKind::System : schema::DatabaseKind::Account;
        for (const std::string &ddl : db::SqliteDdl::createTables(schema.tablesOf(kind)))
            db.execute(ddl, {}, db::SqlForm::Native);
        for (const std::string &statement : statements) {
            try {
                db.execute(statement);
            } catch (const std::exception &e) {
                // Throwing here skips the commit and the rename, so the real path is never created
                // from a failed seed.
                throw Error("Seeding " + path + " failed at \"" + statement + "\": " + e.what());
            }
        }
        transaction.commit();
        // Folding the WAL back into the file before the connection closes lets the rename move a
        // complete database; the leftover -wal and -shm files are removed afterwards.
        db.engine().executeScript("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // Only a complete file takes the real name, so a failed set-up leaves nothing half made.
    fs::rename(building, path);
    fs::remove(building + "-wal");
    fs::remove(building + "-shm");
}

std::vector<std::string> DataFolder::create()
{
    std::vector<std::string> done;
    fs::create_directories(m_paths.dataFolder());
    // The files carry no password: the folder is the server user's alone.
    fs::permissions(m_paths.dataFolder(), fs::perms::owner_all, fs::perm_options::replace);
    if (!fs::exists(m_paths.systemDatabase())) {
        createDatabase(m_paths.systemDatabase(), true, systemDatabaseStatements());
        done.push_back("created " + m_paths.systemDatabase());
    }
    if (!fs::exists(m_paths.templateDatabase())) {
        createDatabase(m_paths.templateDatabase(), false, templateAccountStatements());
        done.push_back("created " + m_paths.templateDatabase());
    }
    const std::string first = m_paths.accountDatabase("001");
    if (!fs::exists(first)) {
        fs::create_directories(fs::path(first).parent_path());
        // The first account set starts as a byte copy of the template.
        fs::copy_file(m_paths.templateDatabase(), first);
        done.push_back("created " + first);
    }
    return done;
}

} // namespace ko::server
