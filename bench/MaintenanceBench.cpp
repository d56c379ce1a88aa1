// Measures account database maintenance on a database of 100,000 customers and 100,000
// follow-up rows: the backup script (time and size) and the compaction (time).
// Usage: ko_maintenance_bench [rows]

#include "db/Database.h"
#include "db/SqliteEngine.h"
#include "server/AccountCompactor.h"
#include "server/BackupWriter.h"
#include "server/ServerPaths.h"
#include "server/init/DataFolder.h"
#include "server/init/TemplateData.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace ko;
using Clock = std::chrono::steady_clock;

namespace {

// Converts a steady_clock duration to seconds as a double.
double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Writes rows customers with IDs 1 to rows and one follow-up row per customer, carrying the same
// id and custid, all in a single transaction.
void seed(const std::string &file, int rows)
{
    db::SqliteEngine engine({file});
    engine.begin();
    for (int i = 1; i <= rows; ++i) {
        engine.execute("insert into KH(ID,BH,MC,QC,DQID,LXR,DH,DZ,QCJE,YXJE,ZT,BZ,Laiy) "
                       "values(?,?,?,?,1,?,?,?,?,?,?,?,?)",
                       {Value(i), Value("K" + std::to_string(100000 + i)),
                        Value("客户" + std::to_string(i)),
                        Value("上海示范贸易有限公司第" + std::to_string(i) + "分公司"),
                        Value("联系人"), Value("021-55551234"),
                        Value("示范路" + std::to_string(i) + "号"), Value(1000.25), Value(200.5),
                        Value(i % 7 == 0), Value("老客户, 'A'级"), Value("电话营销")});
        engine.execute(
                "insert into Crm_CustVisit(id,custid,visittime,personnel,visitcontent,visitresult) "
                "values(?,?,?,?,?,?)",
                {Value(i), Value(i), Value(DateTime{"2024-05-01 10:30:00"}), Value("业务员甲"),
                 Value("回访产品使用情况，客户反馈良好，约定下月再次回访。"), Value("满意")});
    }
    engine.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Without an argument 100,000 rows are written; a non-numeric argument gives 0 through
    // std::atoi.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    test::TempDir dir;
    const server::ServerPaths paths(dir.path());
    server::DataFolder(paths).create();
    const std::string file = paths.accountDatabase("001");
    // The file is seeded directly through the engine before any Database is opened on it.
    seed(file, rows);
    std::printf("database with %d customers and %d follow-up rows: %.1f MB\n", rows, rows,
                double(std::filesystem::file_size(file)) / 1e6);

    {
        // The block destroys the Database and its engine before the file is changed by the delete
        // and the compaction below.
        db::Database account(std::make_unique<db::SqliteEngine>(db::SqliteOptions{file}),
                             jet::Dialect::Sqlite, schema::SchemaCatalog::instance());
        server::BackupWriter writer(account, paths.backupFolder());
        const auto start = Clock::now();
        // Only the write is timed; the script's size is read afterwards from writer.path().
        const bool ok = writer.write();
        std::printf("backup: %s in %.2f s, script %.1f MB\n", ok ? "written" : "FAILED",
                    seconds(Clock::now() - start),
                    double(std::filesystem::file_size(writer.path())) / 1e6);
    }
    {
        // This engine is destroyed at the block's end, before the compaction starts.
        db::SqliteEngine engine({file});
        // Removes the even ids, about half the follow-ups: with 100,000 rows, 50,000 remain.
        engine.executeScript("delete from Crm_CustVisit where id % 2 = 0");
    }
    const auto start = Clock::now();
    // The compaction is timed on its own, and the file size is read after it returns.
    server::AccountCompactor(file).compact();
    std::printf("compaction after deleting half the follow-ups: %.2f s, file now %.1f MB\n",
                seconds(Clock::now() - start), double(std::filesystem::file_size(file)) / 1e6);
    return 0;
}
