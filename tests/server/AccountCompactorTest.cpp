/*
 * Tests in-place compaction of an account database file and recovery after a compaction was cut
 * short. The names checked are the live KoData.mdb, a compacted copy db1.mdb and a renamed
 * original KoData.$$$. Afterwards only the live file may remain, holding the right data. Each
 * database has a marker row with ID 1, read back by marker, so a test can tell which file ended up
 * live.
 */
#include "server/AccountCompactor.h"
#include "db/SqliteEngine.h"
#include "shared/Error.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace ko;
using ko::server::AccountCompactor;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

/// A small account database file with a marker row, so that each file can be told apart.
void makeDatabase(const std::string &path, const std::string &marker, int padding = 0)
{
    db::SqliteEngine e({path, true});
    e.executeScript("create table T (ID integer primary key, MC text)");
    e.execute("insert into T(ID,MC) values(1,?)", {Value(marker)});
    // Each padding row adds 200 characters, so a padding of 2000 gives roughly 400 KB of data to
    // delete before compaction.
    for (int i = 0; i < padding; ++i)
        e.execute("insert into T(MC) values(?)", {Value(std::string(200, 'x'))});
}

std::string marker(const std::string &path)
{
    db::SqliteEngine e({path});
    auto cursor = e.query("select MC from T where ID=1", {});
    std::vector<db::Row> rows;
    cursor->fetch(0, rows);
    // at() throws if the marker row is absent, so a wrong or empty file fails the test instead of
    // yielding a default.
    return rows.at(0).at(0).toText();
}

class AccountCompactorTest : public ::testing::Test
{
protected:
    // Each account file sits under an "001" subdirectory of the temporary directory, and that
    // directory is the root given to recoverAll.
    std::string file(const char *name) const { return m_dir.path() + "001/" + name; }
    void SetUp() override { fs::create_directories(m_dir.path() + "001"); }

    test::TempDir m_dir;
};

TEST_F(AccountCompactorTest, CompactionShrinksTheFileAndKeepsEveryRow)
{
    makeDatabase(file("KoData.mdb"), "live", 2000);
    {
        db::SqliteEngine e({file("KoData.mdb")});
        // The delete keeps IDs 1 to 10 and removes 1991 of 2001 rows, so the file can only shrink
        // if compaction rebuilds it. The inner block closes the engine before compaction runs.
        e.executeScript("delete from T where ID > 10");
    }
    const auto before = fs::file_size(file("KoData.mdb"));
    AccountCompactor(file("KoData.mdb")).compact();
    // Less than a quarter of the earlier size, given that nearly all rows were deleted.
    EXPECT_LT(fs::file_size(file("KoData.mdb")), before / 4);
    EXPECT_EQ(marker(file("KoData.mdb")), "live");
    EXPECT_FALSE(fs::exists(file("db1.mdb")));
    EXPECT_FALSE(fs::exists(file("KoData.$$$")));
}

TEST_F(AccountCompactorTest, RecoveryPutsTheRightFileInPlace)
{
    struct Case
    {
        const char *what;
        bool live, old, temp;
        const char *expected; // marker of the live file afterwards
    };
    // Each case sets which files exist before recovery and which marker the live file must then
    // hold. An existing live file always stays. Without it, the renamed original KoData.$$$ wins
    // over the copy db1.mdb, and the copy is used only when it alone survived.
    const Case cases[] = {
            {"nothing to do", true, false, false, "live"},
            {"cut short after both renames", true, true, false, "live"},
            {"cut short while copying", true, false, true, "live"},
            {"cut short between the renames", false, true, true, "old"},
            {"only the compacted copy survived", false, false, true, "temp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers from the previous case are removed first. fs::remove returns false rather than
        // throwing when a file does not exist.
        for (const char *name : {"KoData.mdb", "KoData.$$$", "db1.mdb"})
            fs::remove(file(name));
        if (c.live)
            makeDatabase(file("KoData.mdb"), "live");
        if (c.old)
            makeDatabase(file("KoData.$$$"), "old");
        if (c.temp)
            makeDatabase(file("db1.mdb"), "temp");
        AccountCompactor::recoverAll(m_dir.path());
        ASSERT_TRUE(fs::exists(file("KoData.mdb")));
        EXPECT_EQ(marker(file("KoData.mdb")), c.expected);
        EXPECT_FALSE(fs::exists(file("KoData.$$$")));
        EXPECT_FALSE(fs::exists(file("db1.mdb")));
    }
}

TEST_F(AccountCompactorTest, AFailedStepLeavesTheLiveFileAsItWas)
{
    // beforeStep receives each step's name, and throwing from it simulates a failure just before
    // that step. For each of the four steps, the error must reach the caller, the live file must
    // be unchanged, and no other file may remain.
    for (const char *failing : {"copy", "verify", "rename live", "rename copy"}) {
        SCOPED_TRACE(failing);
        fs::remove(file("KoData.mdb"));
        makeDatabase(file("KoData.mdb"), "live");
        AccountCompactor compactor(file("KoData.mdb"));
        compactor.beforeStep = [&](const std::string &step) {
            if (step == failing)
                throw Error("simulated failure at " + step);
        };
        try {
            compactor.compact();
            ADD_FAILURE() << "the failure must be reported, not answered as success";
        } catch (const Error &e) {
            EXPECT_THAT(e.what(), HasSubstr("simulated failure"));
        }
        ASSERT_TRUE(fs::exists(file("KoData.mdb")));
        EXPECT_EQ(marker(file("KoData.mdb")), "live");
        EXPECT_FALSE(fs::exists(file("KoData.$$$")));
        EXPECT_FALSE(fs::exists(file("db1.mdb")));
    }
}

TEST_F(AccountCompactorTest, AMissingDatabaseIsAClearError)
{
    try {
        // Compacting a path with no file must throw an error whose text says the database does not
        // exist.
        AccountCompactor(file("KoData.mdb")).compact();
        ADD_FAILURE();
    } catch (const Error &e) {
        EXPECT_THAT(e.what(), HasSubstr("does not exist"));
    }
}

} // namespace
