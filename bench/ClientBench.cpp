// Measures the client side with 100,000 customers: the client dataset's memory against the raw
// size of the values it holds, the time to read every row and to sort by a text field, and a grid
// over it: time to the first rows shown and to the last row after a jump to the end.
// Usage: ko_client_bench [customers]

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "db/SqliteEngine.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "transport/RemoteConnection.h"

#include <QApplication>
#include <QScrollBar>

#include <malloc.h>

#include <chrono>
#include <cstdio>

using namespace ko;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void seedCustomers(const std::string &file, int count)
{
    db::SqliteEngine engine({file});
    engine.begin();
    for (int i = 1; i <= count; ++i)
        engine.execute("insert into "
                       "KH(ID,BH,MC,QC,DQID,LXR,DH,DZ,YB,DY,QCJE,YXJE,XYED,ZT,BZ,Laiy,Zhuangt) "
                       "values(?,?,?,?,1,?,?,?,?,?,?,?,?,?,?,?,?)",
                       {Value(i), Value("K" + std::to_string(100000 + i)),
                        Value("客户简称" + std::to_string(i % 1000)),
                        Value("上海示范贸易有限公司第" + std::to_string(i) + "分公司"),
                        Value("联系人甲"), Value("021-55551234"),
                        Value("示范路" + std::to_string(i) + "号"), Value("200000"),
                        Value("sales@example.com"), Value(1000.5), Value(200.25), Value(50000.0),
                        Value(i % 50 == 0), Value("老客户"), Value("电话营销"), Value("潜在客户")});
    engine.commit();
}

/// What the values themselves take: the bytes of texts, eight bytes for any other value.
std::size_t rawSize(client::ClientDataSet &ds)
{
    std::size_t bytes = 0;
    for (ds.first(); !ds.eof(); ds.next())
        for (client::Field *f : ds.fields()) {
            const Value v = f->value();
            bytes += v.isText() ? v.text().size() : (v.isNull() ? 0 : 8);
        }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    test::TempDir dir;
    test::ServerProcess::initFolder(dir.path());
    seedCustomers(dir.path() + "data/001/KoData.mdb", customers);
    test::ServerProcess server(dir.path());
    transport::RemoteConnection cn;
    cn.connect("127.0.0.1", server.port());
    cn.invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});

    {
        client::ClientDataSet kh("Kh");
        kh.setConnection(&cn);
        kh.setProviderName("pKh");
        kh.setPacketRecords(2000);
        const std::size_t before = heapInUse();
        kh.open();
        kh.fetchAll();
        const std::size_t held = heapInUse() - before;
        const auto walk = Clock::now();
        const std::size_t raw = rawSize(kh);
        const double walked = seconds(Clock::now() - walk);
        std::printf("dataset: %d customers held in %.1f MB; raw values %.1f MB; ratio %.2f\n",
                    kh.recordCount(), double(held) / 1e6, double(raw) / 1e6,
                    double(held) / double(raw));
        const auto sort = Clock::now();
        kh.setIndexFieldNames("QC");
        const double sorted = seconds(Clock::now() - sort);
        std::printf("dataset: every row's fields read in %.3f s; sorted by a text field in %.3f "
                    "s\n",
                    walked, sorted);
    }

    client::ClientDataSet kh("Kh");
    kh.setConnection(&cn);
    kh.setProviderName("pKh");
    kh.setPacketRecords(2000);
    client::DataSource source(&kh);
    client::DbGrid grid;
    grid.setDataSource(&source);
    grid.resize(1100, 600);
    const auto start = Clock::now();
    kh.open();
    grid.show();
    app.processEvents();
    const double firstRows = seconds(Clock::now() - start);
    const auto jump = Clock::now();
    kh.last();
    app.processEvents();
    const double lastRow = seconds(Clock::now() - jump);
    std::printf("grid: first rows shown %.3f s after open; last row shown %.3f s after the jump to "
                "the end "
                "(%d rows)\n",
                firstRows, lastRow, kh.recordCount());
    return 0;
}
