// Measures the client dataset as the main window opens its customer list (the provider's own
// query, 2,000 rows a packet, fields made before the first open) against real servers holding the
// customers every client benchmark generates:
// 1. what a loaded list holds against the raw size of its values (2,000, 10,000 and all);
// 2. one row edited, posted and applied through the dataset with every customer loaded, against
//    the same with 2,000 loaded, unsorted and sorted by the edited field;
// 3. a list sorted by a text field read to its end, and a list holding its first packet sorted
//    and read to its end, against reading it unsorted and sorting it once;
// 4. every field of every row read through the fields;
// 5. a grid over the list: the first rows shown after the open, the last row after a jump.
// Each figure is the median of several runs; each reference is measured in the same run.
// Run: scripts/build.sh release && QT_QPA_PLATFORM=offscreen build/release/bench/ko_client_bench
// Usage: ko_client_bench [customers] [runs]

#include "bench/BenchData.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <QApplication>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::bench;
using client::ClientDataSet;

namespace {

constexpr int SmallList = 2000;
constexpr int MiddleList = 10000;
constexpr const char *SortField = "QC";
constexpr const char *EditedField = "MC";

/// A server with its own folder and a connection to its account set.
struct Account
{
    explicit Account(int customers)
        : customers(customers)
    {
        BenchData::makeServerFolder(dir.path(), customers);
        server = std::make_unique<test::ServerProcess>(dir.path());
        cn.connect("127.0.0.1", server->port());
        cn.invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});
    }

    int customers;
    test::TempDir dir;
    std::unique_ptr<test::ServerProcess> server;
    transport::RemoteConnection cn;
};

/// The customer list as the client's data module makes it.
std::unique_ptr<ClientDataSet> customerList(Account &account)
{
    auto kh = std::make_unique<ClientDataSet>("Kh");
    kh->setConnection(&account.cn);
    kh->setProviderName("pKh");
    kh->setPacketRecords(2000);
    kh->setDefaultNumberFormat("#,0.##");
    kh->createFields();
    return kh;
}

/// The seconds one call of `f` takes.
double once(const std::function<void()> &f)
{
    const auto start = Clock::now();
    f();
    return seconds(Clock::now() - start);
}

void ratioLine(const char *what, const std::vector<double> &measured,
               const std::vector<double> &reference, const char *referenceName, double goal)
{
    const double ratio = median(measured) / median(reference);
    std::printf("   %s: %s; %s: %s; ratio %.2f (goal at most %.1f)\n", what,
                summary(measured, "s", 4).c_str(), referenceName,
                summary(reference, "s", 4).c_str(), ratio, goal);
}

// --- 1. memory ---------------------------------------------------------------------------------

/// What the values themselves take: the bytes of texts, eight bytes for any other value.
std::size_t rawSize(ClientDataSet &ds)
{
    std::size_t bytes = 0;
    for (ds.first(); !ds.eof(); ds.next())
        for (client::Field *f : ds.fields()) {
            const Value v = f->value();
            bytes += v.isText() ? v.text().size() : (v.isNull() ? 0 : 8);
        }
    return bytes;
}

void reportMemory(Account &account)
{
    auto kh = customerList(account);
    kh->open();
    kh->fetchAll();
    const std::size_t raw = rawSize(*kh);
    const int rows = kh->recordCount();
    // What the list holds is what freeing it gives back. The heap in use before the open and
    // after the last packet also counts what the connection and the libraries keep for the
    // process after a large read (0.9 MB with one of two lists of the same 10,000 rows, none
    // with the other), which no dataset releases.
    malloc_trim(0);
    const std::size_t loaded = heapInUse();
    kh.reset();
    malloc_trim(0);
    const std::size_t held = loaded - heapInUse();
    std::printf("   %d customers held in %.1f MB; raw values %.1f MB; ratio %.2f (goal at most "
                "1.5)\n",
                rows, double(held) / 1e6, double(raw) / 1e6, double(held) / double(raw));
}

// --- 2. one row edited and applied -------------------------------------------------------------

/// Edits, posts and applies one row after another through the dataset, each given a name that
/// moves it in a list sorted by that field.
std::vector<double> editPostApply(Account &account, bool sorted, int runs)
{
    auto kh = customerList(account);
    if (sorted)
        kh->setIndexFieldNames(EditedField);
    kh->open();
    kh->fetchAll();
    int n = 0;
    auto editOne = [&] {
        ++n;
        kh->setRecNo(1 + int((std::int64_t(n) * 7919) % account.customers));
        const auto start = Clock::now();
        kh->edit();
        kh->fieldByName(EditedField).setValue("改名" + std::to_string((n * 4099) % 9973));
        kh->post();
        if (kh->applyUpdates(0) != 0)
            throw std::runtime_error("the server refused an edited customer");
        return seconds(Clock::now() - start);
    };
    editOne(); // warms the server's statements
    std::vector<double> out;
    for (int i = 0; i < runs; ++i)
        out.push_back(editOne());
    return out;
}

void reportEdits(Account &small, Account &large, int runs)
{
    for (bool sorted : {false, true}) {
        // Interleaved, so that both sizes see the same state of the machine.
        std::vector<double> smallRuns, largeRuns;
        for (int round = 0; round < 3; ++round) {
            for (double t : editPostApply(small, sorted, runs / 3))
                smallRuns.push_back(t);
            for (double t : editPostApply(large, sorted, runs / 3))
                largeRuns.push_back(t);
        }
        const std::string what = (sorted ? std::string("sorted by ") + EditedField : "unsorted")
                                 + ", " + std::to_string(large.customers) + " loaded";
        ratioLine(what.c_str(), largeRuns, smallRuns, "2000 loaded", 1.2);
    }
}

// --- 3. sorted lists read to their end ---------------------------------------------------------

void reportSortedReads(Account &account, int runs)
{
    auto readSorted = [&] {
        auto kh = customerList(account);
        kh->setIndexFieldNames(SortField);
        kh->open();
        kh->last();
    };
    auto sortFirstPacket = [&] {
        auto kh = customerList(account);
        kh->open();
        kh->setIndexFieldNames(SortField);
        kh->last();
    };
    auto readThenSort = [&] {
        auto kh = customerList(account);
        kh->open();
        kh->last();
        kh->setIndexFieldNames(SortField);
        kh->first();
    };
    readThenSort(); // warms the server's cache
    std::vector<double> sorted, firstPacket, reference;
    for (int i = 0; i < runs; ++i) { // interleaved, as above
        sorted.push_back(once(readSorted));
        firstPacket.push_back(once(sortFirstPacket));
        reference.push_back(once(readThenSort));
    }
    ratioLine("opened sorted, read to the end", sorted, reference, "read unsorted, sorted once",
              1.2);
    ratioLine("first packet sorted, read to the end", firstPacket, reference,
              "read unsorted, sorted once", 1.2);
}

// --- 4 and 5. reading fields, the grid ---------------------------------------------------------

void reportFieldReads(Account &account, int runs)
{
    auto kh = customerList(account);
    kh->open();
    kh->fetchAll();
    std::vector<double> walks;
    for (int i = 0; i < runs; ++i)
        walks.push_back(once([&] { rawSize(*kh); }));
    std::printf("4. every field of %d rows read: %s\n", kh->recordCount(),
                summary(walks, "s", 3).c_str());
}

void reportGrid(QApplication &app, Account &account, int runs)
{
    std::vector<double> firstRows, lastRow;
    for (int i = 0; i < runs; ++i) {
        auto kh = customerList(account);
        client::DataSource source(kh.get());
        client::DbGrid grid;
        grid.setDataSource(&source);
        grid.resize(1100, 600);
        const auto start = Clock::now();
        kh->open();
        grid.show();
        app.processEvents();
        firstRows.push_back(seconds(Clock::now() - start));
        const auto jump = Clock::now();
        kh->last();
        app.processEvents();
        lastRow.push_back(seconds(Clock::now() - jump));
    }
    std::printf("5. grid: first rows shown after the open %s; last row shown after the jump to "
                "the end %s\n",
                summary(firstRows, "s", 3).c_str(), summary(lastRow, "s", 3).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::max(MiddleList, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 5;
    try {
        const auto seeding = Clock::now();
        Account small(SmallList), middle(MiddleList), large(customers);
        std::printf("seeded 2000, 10000 and %d customers in %.1f s\n", customers,
                    seconds(Clock::now() - seeding));

        std::printf("1. memory of a loaded list (heap given back when the loaded list is freed)\n");
        for (Account *a : {&small, &middle, &large})
            reportMemory(*a);
        std::printf("2. one row edited, posted and applied\n");
        reportEdits(small, large, 60 * runs);
        std::printf("3. %d customers read to the end, sorted by %s\n", customers, SortField);
        reportSortedReads(large, runs);
        reportFieldReads(large, runs);
        reportGrid(app, large, runs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_client_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
