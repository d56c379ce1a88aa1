/*
 * Generates the same customers, regions and follow-ups into an account set's SQLite file for every
 * benchmark, and supplies the shared timing, statistics and heap helpers. regionOf spreads
 * customers over the fixed Regions tree, and inNarrowedSubtree walks that tree's parent links, so
 * narrowedCustomers can predict what the 华东 subtree lists without querying. seedAccount writes
 * every row inside one transaction, and makeServerFolder places that file where the server expects
 * account set 001. fetchToEnd reads a provider packet by packet the way the client dataset does,
 * keeping rows packed.
 */
#include "bench/BenchData.h"

#include "client/data/PackedRows.h"
#include "protocol/RowCodec.h"
#include "transport/RemoteConnection.h"

#include "db/SqliteEngine.h"
#include "tests/support/ServerProcess.h"

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace ko::bench {

namespace {

// One DQ row; parent 1 is the root, which is not listed here and where inNarrowedSubtree stops
// climbing.
struct Region
{
    int id;
    int parent;
    const char *name;
};
constexpr Region Regions[] = {{2, 1, "华东"},  {3, 2, "上海"},   {4, 2, "江苏"}, {5, 3, "浦东"},
                              {6, 1, "华南"},  {7, 6, "广东"},   {8, 1, "华北"}, {9, 8, "北京"},
                              {10, 1, "西南"}, {11, 10, "四川"}, {12, 1, "东北"}};
// The first entry must be the subtree's root, because inNarrowedSubtree compares against index 0
// only.
constexpr int NarrowedRegionIds[] = {2, 3, 4};
// Includes 5, which lies under 3, so customers given region 5 still count in the narrowed subtree.
constexpr int OtherRegionIds[] = {5, 6, 7, 8, 9, 10, 11, 12};

// Entries of the template account set's classifications.
constexpr const char *Sources[] = {"电话营销", "网络推广", "老客户介绍", "展会", "主动上门"};
constexpr const char *States[] = {"潜在客户", "意向客户", "成交客户", "流失客户"};
constexpr const char *Credits[] = {"优", "良", "中", "差"};

// Every multiple of 5 cycles through 2, 3 and 4; the rest index the other list by customer modulo
// 8. For example, 10 gives (10/5)%3 = 2 and so region 4, 13 gives index 5 and so region 10, and 8
// gives index 0 and so region 5.
int regionOf(int customer)
{
    if (customer % 5 == 0)
        return NarrowedRegionIds[(customer / 5) % std::size(NarrowedRegionIds)];
    return OtherRegionIds[customer % std::size(OtherRegionIds)];
}

bool inNarrowedSubtree(int region)
{
    // Climbs parent links until it reaches 1. For example, 5 goes to 3 and then 2, giving true,
    // while 7 goes to 6 and then 1, giving false. An id missing from Regions becomes 0 and ends
    // the loop.
    for (int id = region; id > 1;) {
        if (id == NarrowedRegionIds[0])
            return true;
        const auto *r = std::find_if(std::begin(Regions), std::end(Regions),
                                     [id](const Region &x) { return x.id == id; });
        id = r == std::end(Regions) ? 0 : r->parent;
    }
    return false;
}

std::string numbered(const char *text, int n)
{
    return text + std::to_string(n);
}

void seedRegions(db::SqliteEngine &engine)
{
    for (const Region &r : Regions)
        engine.execute("insert into DQ(ID,ParentCode,MC,ZT) values(?,?,?,?)",
                       {Value(r.id), Value(r.parent), Value(r.name), Value(false)});
}

// For i = 42, no is "100042", so the phone is "021-500042" and the postcode is "200042". no keeps
// six digits while i stays below 900000, which keeps these substrings fixed-width.
void seedCustomer(db::SqliteEngine &engine, int i)
{
    const std::string no = std::to_string(100000 + i);
    engine.execute(
            "insert into KH(ID,BH,MC,QC,DQID,LXR,DH,CZ,DZ,YB,WZ,DY,KHYH,YHZH,NSH,QCJE,YXJE,XYED,"
            "ZT,S1,BZ,Laiy,Zhuangt,Xingy,QMJE) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {Value(i),
             Value("K" + no),
             Value(numbered("示范商贸", i % 5000)),
             Value(numbered("上海示范贸易发展有限公司第", i) + "分公司"),
             Value(regionOf(i)),
             Value(numbered("联系人", i % 300)),
             Value("021-5" + no.substr(1)),
             Value("021-6" + no.substr(1)),
             Value(numbered("示范市新河路", i) + "号商务大厦"),
             Value("200" + no.substr(3)),
             Value("http://www.k" + no + ".example.com"),
             Value("sales" + no + "@example.com"),
             Value("中国示范银行新河支行"),
             Value("6222" + no + "0088"),
             Value("91310000" + no + "X"),
             Value(1000.5 + i % 997),
             Value(200.25 * (i % 7)),
             Value(50000.0),
             Value(i % 50 == 0),
             Value("SFSM" + no),
             Value(i % 3 ? "老客户，按月结算" : ""),
             Value(Sources[i % std::size(Sources)]),
             Value(States[i % std::size(States)]),
             Value(Credits[i % std::size(Credits)]),
             Value(3000.0 + i % 1234)});
}

// Contact ids 2c+k-1 run 1, 2, 3, 4 and so on without gaps or repeats, and only k = 0 is the main
// contact. Each customer also gets one visit with the same id.
void seedFollowUps(db::SqliteEngine &engine, int customers)
{
    for (int c = 1; c <= customers; ++c) {
        for (int k = 0; k < 2; ++k)
            engine.execute("insert into Crm_LinkMan(id,CustId,ContactName,MainContact,Email,Tel,"
                           "Mobile) values(?,?,?,?,?,?,?)",
                           {Value(2 * c + k - 1), Value(c), Value(numbered("联系人", c * 2 + k)),
                            Value(k == 0), Value(numbered("c", c) + "@example.com"),
                            Value("021-55550000"), Value("13900000000")});
        engine.execute("insert into Crm_CustVisit(id,custid,personnel,visitcontent,visitresult) "
                       "values(?,?,?,?,?)",
                       {Value(c), Value(c), Value("赵六"), Value("季度回访，了解使用情况"),
                        Value("满意")});
    }
}

} // namespace

int BenchData::narrowedCustomers(int customers)
{
    int count = 0;
    for (int i = 1; i <= customers; ++i)
        count += inNarrowedSubtree(regionOf(i)) ? 1 : 0;
    return count;
}

void BenchData::seedAccount(const std::string &file, int customers)
{
    // All inserts share one transaction; if any execute throws, commit is never reached.
    db::SqliteEngine engine({file});
    engine.begin();
    seedRegions(engine);
    for (int i = 1; i <= customers; ++i)
        seedCustomer(engine, i);
    seedFollowUps(engine, std::min(customers, 200));
    engine.commit();
}

void BenchData::makeServerFolder(const std::string &home, int customers)
{
    test::ServerProcess::initFolder(home);
    // The path is concatenated, so home must end with a separator.
    seedAccount(home + "data/001/KoData.mdb", customers);
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The vector is taken by value, so sorting leaves the caller's runs alone. An even count averages
// the middle pair: {1,4,2,3} gives (2+3)/2 = 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string summary(const std::vector<double> &values, const char *unit, int decimals)
{
    // An empty vector reports 0 as its minimum, matching median.
    const double low = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    char text[160];
    // Output longer than 159 characters is cut off by snprintf.
    std::snprintf(text, sizeof text, "median %.*f %s (min %.*f %s, %zu runs)", decimals,
                  median(values), unit, decimals, low, unit, values.size());
    return text;
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    // Sums the bytes allocated from arena chunks and the bytes in separately mmapped blocks.
    return m.uordblks + m.hblkhd;
}

void readRowTyped(sqlite3_stmt *st, double &numbers, std::size_t &bytes)
{
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
        sqlite3_value *v = sqlite3_column_value(st, c);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            numbers += double(sqlite3_value_int64(v));
            break;
        case SQLITE_FLOAT:
            numbers += sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            // The pointer is fetched before the byte count so the count matches that form of the
            // value. A null pointer adds nothing, and SQL NULLs fall to the default case.
            bytes += sqlite3_value_text(v) ? std::size_t(sqlite3_value_bytes(v)) : 0;
            break;
        case SQLITE_BLOB:
            bytes += sqlite3_value_blob(v) ? std::size_t(sqlite3_value_bytes(v)) : 0;
            break;
        default:
            break;
        }
    }
}

FetchTiming fetchToEnd(transport::RemoteConnection &connection, const std::string &provider,
                       const std::string &text)
{
    FetchTiming timing;
    const auto start = Clock::now();
    client::PackedRows store;
    std::vector<std::string_view> records;
    // Each row is copied into store and records keeps the returned view, so store must outlive
    // records; both live in this call.
    const auto keep = [&](const wire::Packet &p, int columns) {
        for (const std::string_view row :
             wire::RowCodec::splitRows(p.rows(), p.row_count(), columns))
            records.push_back(store.store(row));
    };
    wire::Packet packet = connection.fetch(provider, 2000, &text);
    // The column count of the first packet is used to split every later packet too.
    const int columns = packet.columns_size();
    keep(packet, columns);
    // The first-packet time includes splitting and storing that packet's rows.
    timing.firstPacket = seconds(Clock::now() - start);
    while (packet.more()) {
        // Continues the server cursor with the same packet size until a packet says there is no
        // more.
        packet = connection.fetchMore(packet.cursor(), 2000);
        keep(packet, columns);
    }
    timing.rows = long(records.size());
    timing.total = seconds(Clock::now() - start);
    return timing;
}

} // namespace ko::bench
