// Loads a real KoServer on loopback with many concurrent sessions and watches what it holds:
// each session repeats rounds of three fetches, an insert by SQL, an update of a row every
// session writes, and an insert by apply, until the wave's time is up. The server's resident
// memory, open descriptors and WAL size are sampled throughout; after each wave, once every
// session has closed, they are read again. At the end every acknowledged insert is looked up.
// Usage: ko_load_bench [--sessions N] [--seconds S] [--waves W] [--customers C]

#include "db/SqliteEngine.h"
#include "tests/support/DeltaBuilder.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ko;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Command-line settings; each default stays in place unless its flag is given.
struct Options
{
    int sessions = 200;
    int seconds = 60; // per wave; two waves make the two minutes
    int waves = 2;
    int customers = 5000;
};

Options parse(int argc, char **argv)
{
    Options o;
    // Reads flags in flag/value pairs, so a last flag with no value after it is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        // std::atoi yields 0 for a value that is not a number, so "--seconds x" gives a wave of
        // zero seconds.
        const int v = std::atoi(argv[i + 1]);
        if (a == "--sessions")
            o.sessions = v;
        else if (a == "--seconds")
            o.seconds = v;
        else if (a == "--waves")
            o.waves = v;
        else if (a == "--customers")
            o.customers = v;
        else {
            // Any unknown flag ends the program with exit status 2 before the server is started.
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            std::exit(2);
        }
    }
    return o;
}

// Writes count customers with IDs 1 to count inside one transaction, before the server process is
// launched; each row points at region 1, and every seventh row has ZT true.
void seedCustomers(const std::string &file, int count)
{
    db::SqliteEngine engine({file});
    engine.begin();
    for (int i = 1; i <= count; ++i)
        engine.execute("insert into KH(ID,BH,MC,QC,DQID,LXR,DH,DZ,QCJE,YXJE,ZT,BZ) "
                       "values(?,?,?,?,1,?,?,?,?,?,?,?)",
                       {Value(i), Value("K" + std::to_string(100000 + i)),
                        Value("客户" + std::to_string(i)),
                        Value("上海示范贸易有限公司第" + std::to_string(i) + "分公司"),
                        Value("联系人"), Value("021-55551234"),
                        Value("示范路" + std::to_string(i) + "号"), Value(1000.25), Value(200.5),
                        Value(i % 7 == 0), Value("老客户")});
    engine.commit();
}

// One reading of the server process; a reading that could not be made stays zero.
struct Sample
{
    // VmRSS as /proc reports it, in kilobytes.
    long rssKb = 0;
    int descriptors = 0;
    long long walBytes = 0;
};

// Reads the resident memory and descriptor count of process pid from /proc, and the WAL file's
// size from disk.
Sample sample(int pid, const std::string &walFile)
{
    Sample s;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    // Scans whitespace-separated tokens and stops at the first VmRSS: key, whose next token is the
    // number of kilobytes.
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> s.rssKb;
            break;
        }
        // Skips the rest of the current line so the next token read is the next line's key.
        status.ignore(1024, '\n');
    }
    std::error_code ec;
    // Counts one descriptor per entry in /proc/<pid>/fd; the error_code overloads end the count at
    // any error rather than throw.
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        ++s.descriptors;
    // A missing WAL file counts as zero bytes.
    s.walBytes = fs::exists(walFile) ? (long long)fs::file_size(walFile, ec) : 0;
    return s;
}

/// Peak values over the samples taken while a wave runs.
struct Peaks
{
    std::mutex mutex;
    Sample peak;
    // Called from the sampler thread while the main thread waits; each field keeps its own
    // maximum, so the three peaks may come from different samples.
    void take(const Sample &s)
    {
        std::lock_guard lock(mutex);
        peak.rssKb = std::max(peak.rssKb, s.rssKb);
        peak.descriptors = std::max(peak.descriptors, s.descriptors);
        peak.walBytes = std::max(peak.walBytes, s.walBytes);
    }
};

// Shared by every session thread and read by main once they have all been joined.
struct Tally
{
    std::atomic<long> requests{0};
    std::atomic<long> failed{0};
    std::mutex mutex;
    std::set<long> acknowledged;          // IDs of inserts the server answered as done
    std::map<std::string, long> failures; // by what failed and why
    // Groups failure messages by their first 120 characters, so messages that differ only after
    // that are counted together.
    void fail(const std::string &what)
    {
        ++failed;
        std::lock_guard lock(mutex);
        ++failures[what.substr(0, 120)];
    }
};

const char *const CustomerQuery
        = "select K.*,D.MC as aDQMC from KH K left outer join DQ D on K.DQID=D.ID where K.BH like "
          "'K1%' order by K.BH";

// Runs one client session until end, handing out IDs from firstId upward, two per round. A failed
// connect or ConnectAct counts one failure and no requests.
void runSession(int port, long firstId, Clock::time_point end, Tally &tally)
{
    transport::RemoteConnection c;
    try {
        c.connect("127.0.0.1", port);
        c.invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});
    } catch (const std::exception &e) {
        tally.fail(std::string("connect: ") + e.what());
        return;
    }
    const std::string customers = CustomerQuery;
    const std::string regions = "select * from DQ";
    const std::string one = "select * from KH where ID=1";
    long next = firstId;
    // The clock is checked only before each round, so a round begun just before end still sends
    // all five of its requests.
    for (int round = 0; Clock::now() < end; ++round) {
        // Counts each request, turns any exception into a tallied failure named by what, and
        // reports whether the request succeeded.
        const auto attempt = [&](const char *what, auto &&request) {
            ++tally.requests;
            try {
                request();
                return true;
            } catch (const std::exception &e) {
                tally.fail(std::string(what) + ": " + e.what());
                return false;
            }
        };
        attempt("fetch customers", [&] {
            const auto p = c.fetch("pKh", 200, &customers);
            // Closes the cursor when rows are left beyond the first 200, so the session does not
            // keep it open on the server.
            if (p.more()) {
                wire::Request close;
                close.mutable_close_cursor()->set_cursor(p.cursor());
                c.call(close);
            }
        });
        attempt("fetch regions", [&] { c.fetchAll("pTmp", &regions); });
        wire::Packet row;
        // The packet of this fetch supplies the column descriptions the insert by apply is built
        // from.
        attempt("fetch one", [&] { row = c.fetch("pKh", 10, &one); });
        // The ID is taken before the insert, so a failed insert still uses it up and it is never
        // retried.
        const long sqlId = next++;
        if (attempt("insert by SQL", [&] {
                c.execute("pTmp", "insert into KH(ID,BH,MC) values(?,?,?)",
                          {Value(std::int64_t(sqlId)), Value("L" + std::to_string(sqlId)),
                           Value("负载")});
            })) {
            // Only inserts that returned without an exception are recorded for the final check.
            std::lock_guard lock(tally.mutex);
            tally.acknowledged.insert(sqlId);
        }
        attempt("update shared row", [&] {
            c.execute("pTmp", "update KH set BZ=? where ID=1",
                      {Value("round " + std::to_string(round))});
        });
        // With firstId at 1,100,300,000, round 0 uses 1,100,300,000 for the SQL insert and
        // 1,100,300,001 here.
        const long applyId = next++;
        const bool applied = attempt("insert by apply", [&] {
            std::vector<wire::Column> columns(row.columns().begin(), row.columns().end());
            test::DeltaBuilder delta("pKh", columns);
            delta.maxErrors(0).insert({{"ID", Value(std::int64_t(applyId))},
                                       {"BH", Value("A" + std::to_string(applyId))},
                                       {"MC", Value("负载")}});
            const auto result = c.apply(delta.apply());
            // A refused row comes back in the result, not as an exception, so it is rethrown to be
            // counted as a failure and kept out of the acknowledged set.
            if (result.error_count() != 0)
                throw std::runtime_error(result.refused(0).error());
        });
        if (applied) {
            std::lock_guard lock(tally.mutex);
            tally.acknowledged.insert(applyId);
        }
    }
}

// Shows kilobytes as MB by dividing by 1024, and WAL bytes by dividing by 1,048,576.
void print(const char *when, const Sample &s)
{
    std::printf("  %-28s rss %7.1f MB  descriptors %4d  wal %8.1f MB\n", when, s.rssKb / 1024.0,
                s.descriptors, s.walBytes / 1048576.0);
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    test::TempDir dir;
    test::ServerProcess::initFolder(dir.path());
    const std::string file = dir.path() + "data/001/KoData.mdb";
    const std::string wal = file + "-wal";
    seedCustomers(file, o.customers);
    test::ServerProcess server(dir.path());
    {
        // As at a client's login: the account database is opened once before the load.
        transport::RemoteConnection warm;
        // The block ends the warm-up connection before the idle reading is taken.
        warm.connect("127.0.0.1", server.port());
        warm.invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});
        warm.fetchAll("pAppUser");
    }
    // The idle reading is taken a second after the warm-up connection has ended.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Sample idle = sample(server.pid(), wal);
    std::printf("load: %d sessions, %d wave(s) of %d s, %d customers\n", o.sessions, o.waves,
                o.seconds, o.customers);
    print("idle", idle);

    // One tally runs across all waves, so the counts and acknowledged IDs printed at the end cover
    // every wave.
    Tally tally;
    for (int wave = 1; wave <= o.waves; ++wave) {
        // Fresh peaks for each wave, so each wave's peak line reflects only that wave.
        Peaks peaks;
        std::atomic<bool> running{true};
        // Samples every 250 ms until running is cleared; a 60-second wave gives about 240 samples.
        std::thread sampler([&] {
            while (running) {
                peaks.take(sample(server.pid(), wal));
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
        // All sessions of a wave share one deadline.
        const auto end = Clock::now() + std::chrono::seconds(o.seconds);
        std::vector<std::thread> sessions;
        // Each session gets a block of 100,000 IDs starting at 1,000,000,000 + 100,000,000 × wave
        // + 100,000 × s; wave 1, session 3 starts at 1,100,300,000. Blocks stay apart while a
        // session runs under 50,000 rounds and a wave has at most 1,000 sessions.
        for (int s = 0; s < o.sessions; ++s)
            sessions.emplace_back(runSession, server.port(),
                                  100000000L * wave + 100000L * s + 1000000000L, end,
                                  std::ref(tally));
        for (auto &t : sessions)
            t.join();
        // The sampler is stopped only after every session is joined, so the peak covers the whole
        // wave.
        running = false;
        sampler.join();
        // The server frees a closed stream's module a moment after the client has gone.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::printf("wave %d\n", wave);
        print("peak under load", peaks.peak);
        print("after every session closed", sample(server.pid(), wal));
    }

    // Every insert the server acknowledged must be in the table.
    transport::RemoteConnection check;
    check.connect("127.0.0.1", server.port());
    check.invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});
    // Load inserts all have IDs of at least 1,000,000,000, so this reads them without the seeded
    // customers, whose IDs run from 1 to the customer count.
    const std::string text = "select ID from KH where ID >= 1000000000";
    std::set<long> found;
    for (const auto &row : check.fetchAll("pTmp", &text).rows)
        found.insert(long(row[0].toInt()));
    // An acknowledged ID counts as missing when the final query did not return it.
    long lost = 0;
    for (long id : tally.acknowledged)
        lost += found.count(id) == 0;
    std::printf("requests %ld, failed %ld, acknowledged inserts %zu, missing afterwards %ld\n",
                tally.requests.load(), tally.failed.load(), tally.acknowledged.size(), lost);
    for (const auto &[what, count] : tally.failures)
        std::printf("  %6ld × %s\n", count, what.c_str());
    // Exits 0 only when no request failed and no acknowledged insert is missing.
    return tally.failed == 0 && lost == 0 ? 0 : 1;
}
