// Measures the employee list over 10,000 employees against a real KoServer: the time from
// opening the list to its grid painting the first rows, with every employee holding a photograph
// in a picture row of its own (as this client stores them), with the old picture column of the
// employee row filled as well (as older data may have it), and without any photograph. The list
// never selects a picture, so none travels with it.
// Run: scripts/build.sh release && build/release/bench/ko_employee_bench [employees] [runs] [kB]

#include "bench/AdministratorSession.h"
#include "bench/BenchData.h"
#include "bench/GridPainted.h"
#include "client/data/ClientDataSet.h"
#include "client/personnel/TfrmEemployee.h"
#include "client/session/Dm.h"
#include "client/widgets/ClientApplication.h"
#include "client/widgets/MessageScript.h"
#include "jet/SqliteJetFunctions.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QApplication>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::client;
using namespace ko::bench;

namespace {

void run(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

/// How the employees' photographs are kept.
enum class Photos { None, PictureRows, PictureRowsAndOldColumn };

/// Adds the employees, with a picture of `pictureBytes` each as `photos` says.
void seedEmployees(const std::string &file, int employees, int pictureBytes, Photos photos)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    jet::registerJetFunctions(db); // the keys' text collation
    run(db, "begin");
    run(db, "delete from YG");
    run(db, "delete from YG_Pict");
    run(db, "insert into BM(ID,ParentCode,MC) values(90,1,'测试部')");
    const std::vector<char> picture(std::size_t(pictureBytes), '\x5a');
    sqlite3_stmt *yg = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into YG(ID,BH,XM,BMID,LZ,YWYBZ,HF,CB,MZ,XB,YGIMAGE) "
                       "values(?,?,?,90,0,0,0,0,'汉族','男',?)",
                       -1, &yg, nullptr);
    sqlite3_stmt *pict = nullptr;
    sqlite3_prepare_v2(db, "insert into YG_Pict(ID,YGID,Ext,pict) values(?,?,'.jpg',?)", -1, &pict,
                       nullptr);
    if (!yg || !pict)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 1; i <= employees; ++i) {
        char bh[16];
        std::snprintf(bh, sizeof bh, "%05d", i);
        const std::string name = "员工" + std::to_string(i);
        sqlite3_bind_int(yg, 1, i);
        sqlite3_bind_text(yg, 2, bh, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(yg, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        if (photos == Photos::PictureRowsAndOldColumn)
            sqlite3_bind_blob(yg, 4, picture.data(), pictureBytes, SQLITE_STATIC);
        else
            sqlite3_bind_null(yg, 4);
        if (sqlite3_step(yg) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(yg);
        if (photos != Photos::None) {
            sqlite3_bind_int(pict, 1, i);
            sqlite3_bind_int(pict, 2, i);
            sqlite3_bind_blob(pict, 3, picture.data(), pictureBytes, SQLITE_STATIC);
            if (sqlite3_step(pict) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(pict);
        }
    }
    sqlite3_finalize(yg);
    sqlite3_finalize(pict);
    run(db, "commit");
    sqlite3_close(db);
}

/// The medians of opening the list until its first rows are painted.
std::vector<double> firstRows(int employees, int runs, int pictureBytes, Photos photos)
{
    test::TempDir serverDir;
    BenchData::makeServerFolder(serverDir.path(), 0);
    seedEmployees(serverDir.path() + "data/001/KoData.mdb", employees, pictureBytes, photos);
    test::ServerProcess server(serverDir.path());
    AdministratorSession session(server.port());
    MessageScript messages;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        TfrmEemployee list;
        list.resize(1200, 800);
        GridPainted painted(*list.DBGrid1, [&list] {
            return list.ListDataSet && list.ListDataSet->isOpen() && !list.ListDataSet->isEmpty();
        });
        list.show();
        if (!painted.wait())
            throw std::runtime_error("the list showed no rows");
        times.push_back(seconds(Clock::now() - start) * 1000);
        list.close();
        QCoreApplication::processEvents();
    }
    if (!messages.shown().empty())
        throw std::runtime_error("a message box was shown");
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    ClientApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int kilobytes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 40;
    try {
        const int bytes = kilobytes * 1024;
        const auto rows = firstRows(employees, runs, bytes, Photos::PictureRows);
        const auto both = firstRows(employees, runs, bytes, Photos::PictureRowsAndOldColumn);
        const auto none = firstRows(employees, runs, bytes, Photos::None);
        std::printf("%d employees, time to the first rows shown, %d runs each:\n", employees, runs);
        std::printf("  a %d kB photograph each in its own row:   %s\n", kilobytes,
                    summary(rows, "ms", 1).c_str());
        std::printf("  … and in the old picture column as well: %s\n",
                    summary(both, "ms", 1).c_str());
        std::printf("  without photographs:                     %s\n",
                    summary(none, "ms", 1).c_str());
        std::printf("  own rows/none %.2f, old column/none %.2f\n", median(rows) / median(none),
                    median(both) / median(none));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_employee_bench: %s\n", e.what());
        return 1;
    }
}
