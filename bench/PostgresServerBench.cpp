// Measures the data service on a PostgreSQL account database (a throwaway database of the
// cluster KO_PG_CONNINFO names), against a real KoServer on loopback:
//  - fetch: 100,000 customers through pKh with the main window's customer query, packet by
//    packet to the last one, each row kept packed as the client dataset keeps it, beside libpq
//    running the same translated query and reading each value by its type; the two sides take
//    turns, several runs each, and their medians are compared;
//  - apply: single-row updates of KH, each its own apply request, beside single-row UPDATEs sent
//    through libpq, each its own round trip, and beside a request that does no database work;
//  - sessions: that many clients each holding an open customer cursor (the first packet of the
//    main window's query read, the rest left on the server): the server's resident memory and
//    the database's backends before and after.
// Usage: KO_PG_CONNINFO=… ko_postgres_bench [customers] [runs] [updates] [sessions]

#include "bench/BenchData.h"
#include "jet/JetTranslator.h"
#include "shared/schema/SchemaCatalog.h"
#include "tests/support/DeltaBuilder.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ko;
using bench::Clock;
using bench::seconds;

namespace {

const char *const CustomerQuery
        = " select K.*,D.MC as aDQMC,VIPName, K.QMJE-K.YXJE as aSJJE  from (KH K left outer join "
          "DQ D on "
          "K.DQID=D.ID) left outer join VIP V on K.LevelID=V.id where 1=1  order by K.BH";

/// Customers of the widths the client benchmarks use, written by the database itself.
void seedCustomers(const test::PgTestDatabase &pg, int count)
{
    pg.exec("INSERT INTO \"DQ\" (\"ID\", \"ParentCode\", \"MC\") SELECT 100 + r, 1, '地区' || r "
            "FROM generate_series(1, 20) AS r;"
            "INSERT INTO \"VIP\" (\"ID\", \"VIPName\", \"LevelID\") SELECT v, '会员' || v, 1 "
            "FROM generate_series(1, 10) AS v;"
            "INSERT INTO \"KH\" (\"ID\", \"BH\", \"MC\", \"QC\", \"DQID\", \"LXR\", \"DH\", "
            "\"CZ\", \"DZ\", \"YB\", \"WZ\", \"DY\", \"KHYH\", \"YHZH\", \"NSH\", \"QCJE\", "
            "\"YXJE\", \"XYED\", \"ZT\", \"S1\", \"BZ\", \"Laiy\", \"Zhuangt\", \"Xingy\", "
            "\"LevelID\", \"QMJE\") SELECT i, 'K' || lpad(i::text, 6, '0'), '客户简称' || (i % "
            "1000), repeat('全称', 8) || i, 101 + i % 20, '联系人甲', '021-5555' || (1000 + i % "
            "9000), '021-66661234', repeat('路', 12) || i || '号', '200000', 'www.example' || (i "
            "% 100) || '.com', 'sales@example.com', '示范银行上海分行', '6222021234567890', "
            "'91310000MA1K000000', 1000.5 + i % 77, 200.25, 50000, i % 50 = 0, 'KHJC', "
            "repeat('备注', 10), '电话营销', '潜在客户', 'A级', 1 + i % 10, 3000 + i % 13 "
            "FROM generate_series(1, "
            + std::to_string(count) + ") AS i; ANALYZE");
}

struct PgConnection
{
    explicit PgConnection(const test::PgTestDatabase &pg)
        : conn(pg.connect())
    {}
    ~PgConnection() { PQfinish(conn); }
    PGconn *conn;
};

/// The same query through libpq, every value read by its type: numbers parsed, texts measured.
double directFetch(PGconn *conn, const std::string &sql, int &rows, std::size_t &bytes)
{
    const auto start = Clock::now();
    PGresult *r = PQexecParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r));
    rows = PQntuples(r);
    const int columns = PQnfields(r);
    std::vector<bool> numeric(std::size_t(columns), false);
    for (int c = 0; c < columns; ++c) {
        const Oid t = PQftype(r, c);
        numeric[std::size_t(c)]
                = t == 20 || t == 21 || t == 23 || t == 700 || t == 701 || t == 1700;
    }
    double numbers = 0;
    bytes = 0;
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, i, c))
                continue;
            const char *p = PQgetvalue(r, i, c);
            const int n = PQgetlength(r, i, c);
            if (numeric[std::size_t(c)]) {
                double v = 0;
                std::from_chars(p, p + n, v);
                numbers += v;
            } else {
                bytes += std::size_t(n);
            }
        }
    }
    PQclear(r);
    const double elapsed = seconds(Clock::now() - start);
    if (numbers == -1) // keeps the number reads from being optimised away
        std::printf("%f\n", numbers);
    return elapsed;
}

std::unique_ptr<transport::RemoteConnection> openSession(int port)
{
    auto c = std::make_unique<transport::RemoteConnection>();
    c->connect("127.0.0.1", port);
    if (c->invoke("ConnectAct", {Value(1), Value(""), Value("001"), Value(""), Value("")}).toInt()
        != 0)
        throw std::runtime_error("ConnectAct found no PostgreSQL account database");
    return c;
}

/// The resident memory of a process in MB, from /proc.
double residentMegabytes(pid_t pid)
{
    std::FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1)
            break;
    std::fclose(f);
    return kb / 1024;
}

/// The backends connected to this database, the asking one left out.
int backends(PGconn *conn)
{
    PGresult *r = PQexec(conn, "select count(*) - 1 from pg_stat_activity where datname = "
                               "current_database()");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

/// Opens `count` further sessions, each holding the customer query's cursor after its first
/// packet, and says what the server and the database carry for them.
void measureSessions(const test::ServerProcess &server, PGconn *direct, int count)
{
    const double memoryBefore = residentMegabytes(server.pid());
    const int backendsBefore = backends(direct);
    std::vector<std::unique_ptr<transport::RemoteConnection>> sessions;
    const std::string text = CustomerQuery;
    long held = 0;
    for (int i = 0; i < count; ++i) {
        sessions.push_back(openSession(server.port()));
        const wire::Packet first = sessions.back()->fetch("pKh", 2000, &text);
        held += first.more() ? 1 : 0;
    }
    const double memoryAfter = residentMegabytes(server.pid());
    const int backendsAfter = backends(direct);
    std::printf("%d sessions, %ld holding an open customer cursor: server memory %.1f MB -> %.1f "
                "MB (%.2f MB a session); backends %d -> %d\n",
                count, held, memoryBefore, memoryAfter, (memoryAfter - memoryBefore) / count,
                backendsBefore, backendsAfter);
}

} // namespace

int main(int argc, char **argv)
{
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 7);
    const int updates = std::max(1, argc > 3 ? std::atoi(argv[3]) : 1000);
    const int sessions = std::max(1, argc > 4 ? std::atoi(argv[4]) : 50);
    test::TempDir dir;
    test::PgTestDatabase pg;
    test::ServerProcess::initFolder(dir.path());
    test::layOutPostgres(dir.path(), pg);
    auto t0 = Clock::now();
    seedCustomers(pg, customers);
    std::printf("seeded %d customers in %.2f s\n", customers, seconds(Clock::now() - t0));

    const std::string sql
            = jet::JetTranslator(schema::SchemaCatalog::instance(), jet::Dialect::Postgres)
                      .translate(CustomerQuery)
                      .sql;
    PgConnection direct(pg);
    int directRows = 0;
    std::size_t directBytes = 0;
    directFetch(direct.conn, sql, directRows, directBytes); // warms the cache for both alike

    test::ServerProcess server(dir.path());
    auto c = openSession(server.port());
    c->fetchAll("pAppUser"); // as at login
    const std::string text = CustomerQuery;
    std::vector<double> directRuns, totals, firstPackets;
    long rows = 0;
    for (int run = 0; run < runs; ++run) {
        directRuns.push_back(directFetch(direct.conn, sql, directRows, directBytes));
        const bench::FetchTiming t = bench::fetchToEnd(*c, "pKh", text);
        rows = t.rows;
        firstPackets.push_back(t.firstPacket);
        totals.push_back(t.total);
    }
    const double total = bench::median(totals);
    const double first = bench::median(firstPackets);
    const double reference = bench::median(directRuns);
    std::printf("fetch through pKh: %ld rows, %s; first packet %s (%.1f%% of the total)\n", rows,
                bench::summary(totals, "s", 3).c_str(),
                bench::summary(firstPackets, "s", 4).c_str(), 100.0 * first / total);
    std::printf("libpq, same query, values read by type: %d rows (%zu bytes of text), %s\n",
                directRows, directBytes, bench::summary(directRuns, "s", 3).c_str());
    std::printf("fetch / libpq: %.2f\n", total / reference);

    // Apply: each update its own request, as an edit window applies at once.
    const std::string head
            = "select * from KH where ID <= " + std::to_string(updates) + " order by ID";
    const auto rs = c->fetchAll("pKh", &head);
    const std::string update = "UPDATE \"KH\" SET \"LXR\" = $1 WHERE \"ID\" = $2";
    std::vector<double> applyRuns, updateRuns;
    for (int run = 0; run < std::max(3, runs / 2); ++run) {
        // The requests are made first: the round trip is timed, not the harness making them.
        std::vector<wire::Apply> requests;
        for (const auto &row : rs.rows) {
            test::DeltaBuilder delta("pKh", rs.columns);
            delta.commandText(head).maxErrors(0);
            delta.modify(row, {{"LXR", Value(run % 2 ? "联系人乙" : "联系人甲")}});
            requests.push_back(delta.apply());
        }
        auto start = Clock::now();
        int applied = 0;
        for (const auto &request : requests)
            applied += c->apply(request).error_count() == 0;
        applyRuns.push_back(seconds(Clock::now() - start) / double(rs.rows.size()) * 1e3);
        if (applied != int(rs.rows.size()))
            std::printf("apply: %d of %zu updates refused\n", int(rs.rows.size()) - applied,
                        rs.rows.size());
        start = Clock::now();
        for (std::size_t i = 1; i <= rs.rows.size(); ++i) {
            const std::string id = std::to_string(i);
            const char *values[] = {run % 2 ? "联系人丙" : "联系人丁", id.c_str()};
            PGresult *r = PQexecParams(direct.conn, update.c_str(), 2, nullptr, values, nullptr,
                                       nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                throw std::runtime_error(PQresultErrorMessage(r));
            PQclear(r);
        }
        updateRuns.push_back(seconds(Clock::now() - start) / double(rs.rows.size()) * 1e3);
    }
    // The floor under every request: one that does no database work at all.
    std::vector<double> idleRuns;
    for (int run = 0; run < std::max(3, runs / 2); ++run) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < rs.rows.size(); ++i)
            c->invoke("GetServerDate");
        idleRuns.push_back(seconds(Clock::now() - start) / double(rs.rows.size()) * 1e3);
    }
    std::printf("a request without database work (GetServerDate): %s a round trip\n",
                bench::summary(idleRuns, "ms", 3).c_str());
    std::printf("single-row apply through pKh: %s a round trip (%zu rows a run)\n",
                bench::summary(applyRuns, "ms", 3).c_str(), rs.rows.size());
    std::printf("single-row UPDATE through libpq: %s a round trip\n",
                bench::summary(updateRuns, "ms", 3).c_str());
    std::printf("apply / UPDATE: %.2f\n", bench::median(applyRuns) / bench::median(updateRuns));
    measureSessions(server, direct.conn, sessions);
    return 0;
}
