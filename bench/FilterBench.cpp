// Measures the condition filter (万能过滤) against SQLite: the main window's customer query
// through pKh, every customer held by a client dataset, and three conditions
//     期初应收款 大于 1500, 并且 所属地区 不等于 3, 或者 简称 包含 商贸12
// tested on every row as the dialog's 确定 does (filtering switched off and on again), beside
// SQLite running the same query with the same WHERE on the server's database file and reading
// every value of the rows it returns by its type. The SQLite side gets no ORDER BY, so that it
// may scan the table in its own order: the harder reference. The two sides take turns, several
// runs each, and their medians are compared; both must keep the same number of rows. A second
// figure times 确定 to the grid painting the filtered rows; a third reference has SQLite only
// count the rows that pass, reading none of their values.
// Run: scripts/build.sh release && QT_QPA_PLATFORM=offscreen
// build/release/bench/ko_filter_bench   Usage: ko_filter_bench [customers] [runs]

#include "bench/BenchData.h"
#include "bench/GridPainted.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridModel.h"
#include "client/forms/TKingFilter.h"
#include "client/forms/TKingFilterDialog.h"
#include "client/widgets/ClientApplication.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "jet/SqliteJetFunctions.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <QComboBox>
#include <QPushButton>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::client;
using namespace ko::bench;

namespace {

const char *const CustomerQuery
        = " select K.*,D.MC as aDQMC,VIPName, K.QMJE-K.YXJE as aSJJE  from (KH K left outer join "
          "DQ D on K.DQID=D.ID) left outer join VIP V on K.LevelID=V.id where 1=1  order by K.BH";

// The conditions combine left to right: ((A and B) or C).
const char *const SqliteQuery
        = "select K.*,D.MC as aDQMC,VIPName, K.QMJE-K.YXJE as aSJJE from (KH K left outer join "
          "DQ D on K.DQID=D.ID) left outer join VIP V on K.LevelID=V.id "
          "where ((K.QCJE > 1500 and K.DQID <> 3) or instr(K.MC, '商贸12') > 0)";

const std::vector<FilterCondition> Conditions = {
        {FilterLink::And, "QCJE", FilterOperator::Greater, "1500"},
        {FilterLink::And, "DQID", FilterOperator::NotEqual, "3"},
        {FilterLink::Or, "MC", FilterOperator::Contains, "商贸12"},
};

const char *const SqliteCount
        = "select count(*) from (KH K left outer join DQ D on K.DQID=D.ID) left outer join VIP V "
          "on K.LevelID=V.id where ((K.QCJE > 1500 and K.DQID <> 3) or instr(K.MC, '商贸12') > 0)";

/// The query through the C API, every value of every row returned read by its stored type.
double sqliteScan(const std::string &file, int &rows, const char *query = SqliteQuery)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    jet::prepareJetConnection(db);
    sqlite3_stmt *st = nullptr;
    const auto start = Clock::now();
    if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    rows = 0;
    double numbers = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        readRowTyped(st, numbers, bytes);
        ++rows;
    }
    const double elapsed = seconds(Clock::now() - start);
    if (numbers == -1 && bytes == 0) // keeps the reads from being optimised away
        std::printf("%f\n", numbers);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return elapsed;
}

/// 确定 of the dialog as it reaches the dataset: filtering off, then on, every row tested.
double clientFilter(ClientDataSet &customers)
{
    const auto start = Clock::now();
    customers.setFiltered(false);
    customers.setFiltered(true);
    return seconds(Clock::now() - start);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ClientApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int customers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    try {
        test::TempDir serverDir;
        BenchData::makeServerFolder(serverDir.path(), customers);
        const std::string file = serverDir.path() + "data/001/KoData.mdb";
        test::ServerProcess server(serverDir.path());
        transport::RemoteConnection connection;
        connection.connect("127.0.0.1", server.port());
        connection.invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});

        ClientDataSet kh("Kh");
        kh.setConnection(&connection);
        kh.setProviderName("pKh");
        kh.setCommandText(CustomerQuery);
        kh.setPacketRecords(2000);
        kh.setDefaultNumberFormat("#,0.##");
        kh.open();
        kh.fetchAll();
        DataSource source(&kh);
        QWidget window;
        window.setObjectName("frmMain");
        window.resize(1200, 800);
        DbGrid grid(&window);
        grid.resize(1200, 800);
        grid.setDataSource(&source);
        window.show();
        QCoreApplication::processEvents();

        // Once through the dialog, as the user confirms it; the value list of the first column
        // is collected on the way (up to half a second), which is not what is measured.
        MessageScript messages; // any box would be a failure
        double opened = 0;
        int offered = 0;
        {
            const auto start = Clock::now();
            ModalFormScript script([&](QDialog &form) {
                opened = seconds(Clock::now() - start);
                offered = form.findChild<QComboBox *>("cbValue")->count();
                static_cast<TKingFilter &>(form).setLines(Conditions);
                form.findChild<QPushButton *>("btOk")->click();
            });
            if (!TKingFilterDialog::Execute(window, grid))
                throw std::runtime_error("the filter dialog was not confirmed");
        }
        int sqliteRows = 0;
        sqliteScan(file, sqliteRows); // warms the page cache
        std::printf("%d customers held by the client; %d of them pass the conditions\n",
                    kh.loadedRecordCount(), sqliteRows);
        std::printf("过滤 -> dialog on screen, values of the first column collected: %.0f ms "
                    "(%d values offered)\n",
                    opened * 1000, offered);

        std::vector<double> filters, paints, scans, counts;
        bool sameRows = true;
        for (int run = 0; run < runs; ++run) {
            scans.push_back(sqliteScan(file, sqliteRows) * 1000);
            int counted = 0;
            counts.push_back(sqliteScan(file, counted, SqliteCount) * 1000);
            filters.push_back(clientFilter(kh) * 1000);
            sameRows = sameRows && kh.loadedVisibleCount() == sqliteRows;

            // The same once more, to the grid painting the filtered rows.
            kh.setFiltered(false);
            QCoreApplication::processEvents();
            GridPainted painted(grid,
                                [&] { return kh.filtered() && grid.gridModel()->rowCount() > 0; });
            const auto start = Clock::now();
            kh.setFiltered(true);
            if (!painted.wait())
                throw std::runtime_error("the grid did not paint the filtered rows");
            paints.push_back(seconds(Clock::now() - start) * 1000);
        }
        const double filter = median(filters), scan = median(scans);
        std::printf("three-condition filter over %d held rows (rows kept %d):\n", customers,
                    kh.loadedVisibleCount());
        std::printf("  client record test (确定: off and on): %s\n",
                    summary(filters, "ms", 1).c_str());
        std::printf("  SQLite, same WHERE, values read by type: %s\n",
                    summary(scans, "ms", 1).c_str());
        std::printf("  ratio client / SQLite: %.2f (goal <= 1)\n", filter / scan);
        std::printf("  SQLite, same WHERE, rows only counted (no value read): %s; ratio %.2f\n",
                    summary(counts, "ms", 1).c_str(), filter / median(counts));
        std::printf("  filter on -> grid painted: %s\n", summary(paints, "ms", 1).c_str());
        std::printf("  check: same rows on both sides: %s; message boxes shown: %zu\n",
                    sameRows ? "yes" : "NO", messages.shown().size());
        if (!sameRows || !messages.shown().empty())
            throw std::runtime_error("a check failed");
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_filter_bench: %s\n", e.what());
        return 1;
    }
}
