/*
 * Compacts an account database by writing a vacuumed copy beside it, checking the copy and
 * swapping it in with two renames, and it finishes or cleans up a swap that was cut short. compact
 * runs recover first, then the steps in order. Any failure removes the working files as long as
 * the live file exists. recover decides from which files exist: with no live file, the moved-aside
 * original is preferred over the copy. recoverAll applies recover to each account subfolder that
 * holds leftovers.
 */
#include "server/AccountCompactor.h"

#include "db/SqliteEngine.h"
#include "shared/Error.h"
#include "shared/sql/SqlLiterals.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace ko::server {

namespace {

void removeDatabaseFile(const std::string &path)
{
    std::error_code ec;
    // Errors are ignored, including a file that does not exist.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path + suffix, ec);
}

/// Whether a file is a readable database that passes SQLite's quick check.
bool isSoundDatabase(const std::string &path)
{
    if (!fs::exists(path))
        return false;
    try {
        db::SqliteEngine engine({path});
        auto cursor = engine.query("PRAGMA quick_check", {});
        std::vector<db::Row> rows;
        cursor->fetch(0, rows);
        // quick_check answers with a single row reading ok for a sound file; any other answer, or
        // any exception while opening or reading, counts as unsound.
        return rows.size() == 1 && rows[0][0].toText() == "ok";
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

AccountCompactor::AccountCompactor(std::string liveFile)
    : m_live(std::move(liveFile))
{
    // Both working files lie in the live file's folder, so each rename stays within one folder.
    const std::string folder = fs::path(m_live).parent_path().string() + "/";
    m_temp = folder + "db1.mdb";
    m_old = folder + "KoData.$$$";
}

void AccountCompactor::step(const std::string &name)
{
    if (beforeStep)
        beforeStep(name);
}

void AccountCompactor::compact()
{
    recover(); // an earlier compaction cut short is finished first
    if (!fs::exists(m_live))
        throw Error("The account database " + m_live + " does not exist");
    try {
        removeDatabaseFile(m_old);
        // VACUUM INTO requires a target that does not exist or is empty, so any old copy is
        // removed first.
        removeDatabaseFile(m_temp);
        writeCompactedCopy();
        verifyCopy();
        swapFiles();
    } catch (...) {
        // removeLeftovers keeps the files when the live file is gone, so that recover can still
        // use them.
        removeLeftovers();
        throw;
    }
    removeLeftovers();
}

void AccountCompactor::writeCompactedCopy()
{
    step("copy");
    db::SqliteEngine source({m_live});
    source.open();
    // Every committed row must be in the main file before it is copied and moved aside.
    source.executeScript("PRAGMA wal_checkpoint(TRUNCATE)");
    source.executeScript("VACUUM INTO " + sql::quoteText(m_temp));
    source.close();
    std::error_code ec;
    // A write-ahead log that still has content after closing means another connection wrote after
    // the checkpoint, so the copy could lack rows. Throwing lets compact discard the copy.
    if (fs::exists(m_live + "-wal") && fs::file_size(m_live + "-wal", ec) > 0)
        throw Error("The account database is still being written by another program");
}

void AccountCompactor::verifyCopy()
{
    step("verify");
    if (!isSoundDatabase(m_temp))
        throw Error("The compacted copy " + m_temp
                    + " failed its check; the database was left as it was");
}

void AccountCompactor::swapFiles()
{
    step("rename live");
    std::error_code ec;
    fs::rename(m_live, m_old, ec);
    if (ec)
        throw Error("Cannot move " + m_live + " aside: " + ec.message());
    // The live file has already been renamed, so only its side files are removed here.
    removeDatabaseFile(m_live); // stale -wal/-shm of the old file must not meet the new one
    try {
        // The hook runs inside the try, so a failure a test raises here also puts the original
        // back.
        step("rename copy");
        fs::rename(m_temp, m_live, ec);
        if (ec)
            throw Error("Cannot put the compacted copy in place: " + ec.message());
    } catch (const std::exception &e) {
        // The live file comes back, so the account set is never without its database.
        std::error_code back;
        // The rename back is best effort: its own error is dropped, and the first error is the one
        // reported.
        fs::rename(m_old, m_live, back);
        throw Error(std::string(e.what()) + "; the database was left as it was");
    }
}

void AccountCompactor::removeLeftovers()
{
    if (!fs::exists(m_live))
        return; // without the live file, the leftovers are what recovery needs
    removeDatabaseFile(m_old);
    removeDatabaseFile(m_temp);
}

std::string AccountCompactor::recover()
{
    std::string done;
    if (!fs::exists(m_live)) {
        // Interrupted between the renames: the file moved aside is the complete original.
        std::error_code ec;
        // ec is set only by a rename. When neither file is sound, nothing is renamed and nothing
        // is thrown.
        if (isSoundDatabase(m_old)) {
            fs::rename(m_old, m_live, ec);
            done = "restored " + m_live + " from " + m_old;
        } else if (isSoundDatabase(m_temp)) {
            fs::rename(m_temp, m_live, ec);
            done = "restored " + m_live + " from the compacted copy " + m_temp;
        }
        if (ec)
            throw Error("Cannot restore " + m_live + ": " + ec.message());
    }
    const bool leftovers = fs::exists(m_old) || fs::exists(m_temp);
    removeLeftovers();
    // Reported only when leftovers existed and were removed, which requires a live file.
    if (done.empty() && leftovers && fs::exists(m_live))
        done = "removed compaction leftovers beside " + m_live;
    return done;
}

std::vector<std::string> AccountCompactor::recoverAll(const std::string &dataFolder)
{
    std::vector<std::string> done;
    std::error_code ec;
    // With the error-code overload, a missing or unreadable folder yields no entries, so nothing
    // is recovered.
    for (const auto &entry : fs::directory_iterator(dataFolder, ec)) {
        if (!entry.is_directory())
            continue;
        const std::string live = entry.path().string() + "/KoData.mdb";
        AccountCompactor compactor(live);
        // Folders without leftovers are passed over without opening any database.
        if (!fs::exists(compactor.oldFile()) && !fs::exists(compactor.tempFile()))
            continue;
        try {
            const std::string line = compactor.recover();
            if (!line.empty())
                done.push_back(line);
        } catch (const std::exception &e) {
            // A folder that fails becomes a line of the result, and the loop goes on with the
            // rest.
            done.push_back(e.what());
        }
    }
    return done;
}

} // namespace ko::server
