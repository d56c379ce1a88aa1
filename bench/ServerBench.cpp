// Measures the data service against a real KoServer on loopback:
//  - fetch: 100,000 customers through pKh with the main window's customer query, packet by
//    packet to the last one, each row kept packed as the client dataset keeps it, beside a scan
//    of the same query through SQLite's C API that reads each value by its type; the two sides
//    take turns, several runs each, so that the machine's other load falls on both alike, and
//    their medians are compared;
//  - apply: 2,000 single-row updates of KH, each its own apply request;
//  - memory: the server's peak resident memory while 50 sessions each hold an open pKh cursor.
// Usage: ko_server_bench [customers] [sessions] [runs]

#include "bench/BenchData.h"
#include "db/SqliteEngine.h"
#include "jet/JetTranslator.h"
#include "jet/SqliteJetFunctions.h"
#include "tests/support/DeltaBuilder.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ko;
using Clock = std::chrono::steady_clock;

namespace {

const char *const CustomerQuery
        = " select K.*,D.MC as aDQMC,VIPName, K.QMJE-K.YXJE as aSJJE  from (KH K left outer join "
          "DQ D on "
          "K.DQID=D.ID) left outer join VIP V on K.LevelID=V.id where 1=1  order by K.BH";

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string repeatText(const char *piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

/// Fills KH with customers of realistic widths straight into the account database file.
void seedCustomers(const std::string &file, int count)
{
    db::SqliteEngine engine({file});
    engine.begin();
    for (int r = 1; r <= 20; ++r)
        engine.execute("insert into DQ(ID,ParentCode,MC) values(?,1,?)",
                       {Value(100 + r), Value("地区" + std::to_string(r))});
    for (int v = 1; v <= 10; ++v)
        engine.execute("insert into VIP(ID,VIPName,LevelID) values(?,?,1)",
                       {Value(v), Value("会员" + std::to_string(v))});
    char bh[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(bh, sizeof bh, "K%06d", i);
        engine.execute(
                "insert into "
                "KH(ID,BH,MC,QC,DQID,LXR,DH,CZ,DZ,YB,WZ,DY,KHYH,YHZH,NSH,QCJE,YXJE,XYED,ZT,S1,BZ,"
                "Laiy,Zhuangt,Xingy,LevelID,QMJE) "
                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {Value(i),
                 Value(bh),
                 Value("客户简称" + std::to_string(i % 1000)),
                 Value(repeatText("全称", 8) + std::to_string(i)),
                 Value(101 + i % 20),
                 Value("联系人甲"),
                 Value("021-5555" + std::to_string(1000 + i % 9000)),
                 Value("021-66661234"),
                 Value(repeatText("路", 12) + std::to_string(i) + "号"),
                 Value("200000"),
                 Value("www.example" + std::to_string(i % 100) + ".com"),
                 Value("sales@example.com"),
                 Value("示范银行上海分行"),
                 Value("6222021234567890"),
                 Value("91310000MA1K000000"),
                 Value(1000.5 + i % 77),
                 Value(200.25),
                 Value(50000.0),
                 Value(i % 50 == 0),
                 Value("KHJC"),
                 Value(repeatText("备注", 10)),
                 Value("电话营销"),
                 Value("潜在客户"),
                 Value("A级"),
                 Value(1 + i % 10),
                 Value(3000.0 + i % 13)});
    }
    engine.commit();
}

/// The same query read through the C API, every value by its stored type (as the server reads
/// it: numbers as numbers, texts and blobs as their bytes, one call into the engine per value).
double rawScan(const std::string &file, int &rows, std::size_t &bytes)
{
    const auto &schema = schema::SchemaCatalog::instance();
    const std::string sql = jet::JetTranslator(schema).translate(CustomerQuery).sql;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    jet::prepareJetConnection(db); // ORDER BY K.BH needs the text columns' collation
    sqlite3_stmt *st = nullptr;
    const auto start = Clock::now();
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    rows = 0;
    bytes = 0;
    double numbers = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        bench::readRowTyped(st, numbers, bytes);
        ++rows;
    }
    const double elapsed = seconds(Clock::now() - start);
    if (numbers == -1) // keeps the number reads from being optimised away
        std::printf("%f\n", numbers);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return elapsed;
}

/// CPU seconds (user + system) a process has used so far.
double cpuSeconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

long peakResidentKb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(1024, '\n');
    }
    return 0;
}

std::unique_ptr<transport::RemoteConnection> openSession(int port)
{
    auto c = std::make_unique<transport::RemoteConnection>();
    c->connect("127.0.0.1", port);
    c->invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int sessions = argc > 2 ? std::atoi(argv[2]) : 50;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 7);
    test::TempDir dir;
    test::ServerProcess::initFolder(dir.path());
    const std::string file = dir.path() + "data/001/KoData.mdb";
    auto t0 = Clock::now();
    seedCustomers(file, customers);
    std::printf("seeded %d customers in %.2f s\n", customers, seconds(Clock::now() - t0));

    int rawRows = 0;
    std::size_t rawBytes = 0;
    rawScan(file, rawRows, rawBytes); // warms the page cache for both readers alike

    test::ServerProcess server(dir.path());
    auto c = openSession(server.port());
    // As at login: the user list is read first, which opens the account database.
    c->fetchAll("pAppUser");
    const std::string text = CustomerQuery;
    std::vector<double> rawRuns, totals, firstPackets, serverCpu, clientCpu;
    long rows = 0;
    for (int run = 0; run < runs; ++run) {
        rawRuns.push_back(rawScan(file, rawRows, rawBytes));
        const double serverCpuBefore = cpuSeconds(server.pid());
        const double clientCpuBefore = cpuSeconds(getpid());
        const bench::FetchTiming t = bench::fetchToEnd(*c, "pKh", text);
        rows = t.rows;
        firstPackets.push_back(t.firstPacket);
        totals.push_back(t.total);
        serverCpu.push_back(cpuSeconds(server.pid()) - serverCpuBefore);
        clientCpu.push_back(cpuSeconds(getpid()) - clientCpuBefore);
    }
    const double raw = median(rawRuns);
    const double total = median(totals);
    const double firstPacket = median(firstPackets);
    std::printf("fetch (median of %d runs): %ld rows in %.3f s (%.0f rows/s); first packet %.4f s "
                "(%.2f%% of total)\n",
                runs, rows, total, rows / total, firstPacket, 100.0 * firstPacket / total);
    std::printf("       cpu: server %.3f s, client %.3f s\n", median(serverCpu), median(clientCpu));
    std::printf("typed SQLite scan of the same query (median of %d runs): %d rows (%zu bytes of "
                "text) in %.3f s; fetch/scan ratio %.2f\n",
                runs, rawRows, rawBytes, raw, total / raw);

    // Apply: each update its own request, as an edit window applies at once.
    const std::string head = "select * from KH where ID <= 2000 order by ID";
    const auto rs = c->fetchAll("pKh", &head);
    const auto applyStart = Clock::now();
    int applied = 0;
    for (const auto &row : rs.rows) {
        test::DeltaBuilder delta("pKh", rs.columns);
        delta.commandText(head).maxErrors(0);
        delta.modify(row, {{"LXR", Value("联系人乙")}});
        applied += c->apply(delta.apply()).error_count() == 0;
    }
    const double applySeconds = seconds(Clock::now() - applyStart);
    std::printf("apply: %d single-row updates in %.3f s (%.0f applies/s)\n", applied, applySeconds,
                applied / applySeconds);

    // Memory: sessions that each hold an open cursor on the customer list.
    const long before = peakResidentKb(server.pid());
    std::vector<std::unique_ptr<transport::RemoteConnection>> open;
    for (int i = 0; i < sessions; ++i) {
        open.push_back(openSession(server.port()));
        open.back()->fetch("pKh", 2000);
    }
    std::printf("memory: server peak resident %ld KiB before, %ld KiB with %d sessions holding "
                "open pKh "
                "cursors (%.0f KiB per session)\n",
                before, peakResidentKb(server.pid()), sessions,
                double(peakResidentKb(server.pid()) - before) / sessions);
    return 0;
}
