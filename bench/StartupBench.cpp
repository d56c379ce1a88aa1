// Measures KoClient with 100,000 customers against a real KoServer: the login dialog's OK to the
// main window's first customer rows; a double-click on a region of 20,000 customers to the
// narrowed list's first rows; the customer grid exported to xlsx and csv (time, peak memory,
// heap, and the rows the file holds). Each figure is repeated; min and median are printed.
// Run: scripts/build.sh release && QT_QPA_PLATFORM=offscreen build/release/bench/ko_startup_bench
// Usage: ko_startup_bench [repeats]

#include "client/customers/MainWindowLayout.h"
#include "client/customers/frmMainUnit.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridModel.h"
#include "client/export/GridExport.h"
#include "client/export/GridExportFormat.h"
#include "client/session/AppPath.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/session/Login.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/ClientApplication.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/WaitCursor.h"
#include "db/SqliteEngine.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::client;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Customers = 100000;
constexpr int NarrowedCustomers = 20000; // every fifth customer lies in 华东 or a direct subregion
constexpr const char *NarrowedRegion = "华东";
constexpr int WaitLimitMs = 60000;

// 全部地区 (id 1) comes with the account set. 华东 (2) has the subregions 上海 (3) and 江苏 (4);
// 浦东 (5) lies one level deeper and so stays out of 华东's list.
struct Region
{
    int id;
    int parent;
    const char *name;
};
constexpr Region Regions[] = {{2, 1, "华东"},  {3, 2, "上海"},   {4, 2, "江苏"}, {5, 3, "浦东"},
                              {6, 1, "华南"},  {7, 6, "广东"},   {8, 1, "华北"}, {9, 8, "北京"},
                              {10, 1, "西南"}, {11, 10, "四川"}, {12, 1, "东北"}};
constexpr int NarrowedRegionIds[] = {2, 3, 4};
constexpr int OtherRegionIds[] = {5, 6, 7, 8, 9, 10, 11, 12};

// Entries of the template account set's classifications.
constexpr const char *Sources[] = {"电话营销", "网络推广", "老客户介绍", "展会", "主动上门"};
constexpr const char *States[] = {"潜在客户", "意向客户", "成交客户", "流失客户"};
constexpr const char *Credits[] = {"优", "良", "中", "差"};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::string summary(std::vector<double> values, const char *unit, int decimals)
{
    std::sort(values.begin(), values.end());
    const double median = values.size() % 2
                                  ? values[values.size() / 2]
                                  : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    char text[160];
    std::snprintf(text, sizeof text, "min %.*f %s, median %.*f %s (%zu runs)", decimals,
                  values.front(), unit, decimals, median, unit, values.size());
    return text;
}

// --- seeding ---------------------------------------------------------------------------------

int regionOf(int customer)
{
    if (customer % 5 == 0)
        return NarrowedRegionIds[(customer / 5) % std::size(NarrowedRegionIds)];
    return OtherRegionIds[customer % std::size(OtherRegionIds)];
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

void seedAccount(const std::string &file)
{
    db::SqliteEngine engine({file});
    engine.begin();
    seedRegions(engine);
    for (int i = 1; i <= Customers; ++i)
        seedCustomer(engine, i);
    seedFollowUps(engine, 200);
    engine.commit();
}

// --- waiting for the grid ----------------------------------------------------------------------

/// Notes a paint of the grid while its model has rows: the user sees customers.
class RowsPainted : public QObject
{
public:
    explicit RowsPainted(DbGrid &grid)
        : m_grid(grid)
    {
        grid.viewport()->installEventFilter(this);
    }
    /// Processes events until rows were painted; false after the limit.
    bool wait()
    {
        const auto limit = Clock::now() + std::chrono::milliseconds(WaitLimitMs);
        while (!m_painted && Clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_grid.gridModel()->rowCount() > 0)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    DbGrid &m_grid;
    bool m_painted = false;
};

DbGrid &customerGrid(TfrmMain &window)
{
    return *window.layoutWidgets().customerGrid;
}

// --- 1: login to first rows --------------------------------------------------------------------

/// Start-up from the login dialog on, as KoClientApp runs it; the window is left open.
double loginToFirstRows(std::unique_ptr<TfrmMain> &window)
{
    Clock::time_point ok;
    {
        std::unique_ptr<TfrmLogin> login;
        {
            WaitCursor busy;
            login = std::make_unique<TfrmLogin>();
        }
        if (!login->Ready() || !login->PrepareShow())
            throw std::runtime_error("the login dialog is not ready");
        ModalFormScript script([&](QDialog &form) {
            ok = Clock::now();
            form.findChild<QPushButton *>("btnOk")->click();
        });
        if (!ExecModalForm(*login))
            throw std::runtime_error("the login was refused");
    }
    {
        WaitCursor busy;
        window = std::make_unique<TfrmMain>();
    }
    RowsPainted painted(customerGrid(*window));
    window->showMaximized();
    if (!painted.wait())
        throw std::runtime_error("the customer list showed no rows");
    return seconds(Clock::now() - ok);
}

// --- 2: narrowing by a region ------------------------------------------------------------------

QTreeWidgetItem *regionNode(TfrmMain &window)
{
    QTreeWidget &tree = *window.layoutWidgets().tree;
    const auto found = tree.findItems(NarrowedRegion, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        throw std::runtime_error("the tree has no region node");
    return found.first();
}

double doubleClickToFirstRows(TfrmMain &window)
{
    QTreeWidget &tree = *window.layoutWidgets().tree;
    QTreeWidgetItem *node = regionNode(window);
    tree.setCurrentItem(node);
    QCoreApplication::processEvents();
    RowsPainted painted(customerGrid(window));
    const auto start = Clock::now();
    emit tree.itemDoubleClicked(node, 0);
    if (!painted.wait())
        throw std::runtime_error("the narrowed list showed no rows");
    return seconds(Clock::now() - start);
}

// --- 3: export ---------------------------------------------------------------------------------

long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double mb(double bytes)
{
    return bytes / 1e6;
}

struct ExportRun
{
    double seconds = 0;
    double peakIncreaseMb = 0;
    double heapBeforeMb = 0;
    double heapAfterMb = 0;
};

/// Presses btnExcel with the save dialog answering `path` in `format`.
ExportRun exportOnce(TfrmMain &window, const QString &path, TGridExportFormat::Format format)
{
    TGridExport::SetSaveDialog([=](QWidget *, const QString &, const QStringList &filters,
                                   QString &name, QString &filter) {
        name = path;
        filter = filters.at(format);
        return true;
    });
    QFile::remove(path);
    ExportRun run;
    malloc_trim(0);
    run.heapBeforeMb = mb(double(mallinfo2().uordblks));
    resetPeakRss();
    const long rssBefore = statusKb("VmRSS");
    const auto start = Clock::now();
    window.findChild<QToolButton *>("btnExcel")->click();
    run.seconds = seconds(Clock::now() - start);
    run.peakIncreaseMb = double(statusKb("VmHWM") - rssBefore) * 1024 / 1e6;
    run.heapAfterMb = mb(double(mallinfo2().uordblks));
    TGridExport::SetSaveDialog(nullptr);
    return run;
}

long csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return long(file.readAll().count("\r\n"));
}

long xlsxRows(const QString &path)
{
    QProcess unzip;
    unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return -1;
    return long(unzip.readAllStandardOutput().count("<row "));
}

void reportExports(TfrmMain &window, const std::string &folder, int repeats)
{
    struct Kind
    {
        const char *name;
        TGridExportFormat::Format format;
        long (*rows)(const QString &);
    };
    for (const Kind &kind : {Kind{"xlsx", TGridExportFormat::Xlsx, xlsxRows},
                             Kind{"csv", TGridExportFormat::Csv, csvLines}}) {
        const QString path = QString::fromStdString(folder) + "customers." + kind.name;
        std::vector<double> times, peaks;
        ExportRun last;
        for (int i = 0; i < repeats; ++i) {
            last = exportOnce(window, path, kind.format);
            times.push_back(last.seconds);
            peaks.push_back(last.peakIncreaseMb);
        }
        std::printf("3. export %s of %d rows: %s; peak RSS increase %s; heap in use %.1f MB "
                    "before, %.1f MB after\n",
                    kind.name, Customers, summary(times, "s", 3).c_str(),
                    summary(peaks, "MB", 1).c_str(), last.heapBeforeMb, last.heapAfterMb);
        std::printf("   check: %s file holds %ld rows with the titles (expected %d)\n", kind.name,
                    kind.rows(path), Customers + 1);
    }
}

// --- the run -----------------------------------------------------------------------------------

void reportLogin(std::unique_ptr<TfrmMain> &window, int repeats)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        window.reset();
        times.push_back(loginToFirstRows(window));
    }
    std::printf("1. login OK -> main window with first customer rows: %s\n",
                summary(times, "s", 3).c_str());
    std::printf("   check: the grid shows %d rows loaded of the list; the server has more: %s\n",
                customerGrid(*window).gridModel()->rowCount(),
                Data().Kh().allFetched() ? "no" : "yes");
}

void reportNarrowing(TfrmMain &window, int repeats)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i)
        times.push_back(doubleClickToFirstRows(window));
    std::printf("2. double-click on region %s -> narrowed list with first rows: %s\n",
                NarrowedRegion, summary(times, "s", 3).c_str());
    ClientDataSet &kh = Data().Kh();
    kh.fetchAll();
    std::printf("   check: the narrowed list holds %d customers (expected %d)\n", kh.recordCount(),
                NarrowedCustomers);
}

void reopenWholeList()
{
    ClientDataSet &kh = Data().Kh();
    kh.close();
    kh.setCommandText({});
    kh.open();
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    kh.fetchAll();
    std::printf("   the whole list's remaining rows fetched in %.3f s (%d rows; not part of the "
                "export figures)\n",
                seconds(Clock::now() - start), kh.recordCount());
}

int runBench(int repeats)
{
    test::TempDir serverDir;
    test::ServerProcess::initFolder(serverDir.path());
    const auto seeding = Clock::now();
    seedAccount(serverDir.path() + "data/001/KoData.mdb");
    std::printf("seeded %d customers in %.1f s\n", Customers, seconds(Clock::now() - seeding));
    test::ServerProcess server(serverDir.path());

    test::TempDir clientHome;
    test::TempDir outDir;
    SetAppHome(QString::fromStdString(clientHome.path()));
    NetCardInfo().CurrentAccountNo = "001";
    NetCardInfo().CurrentAccountName = "示范帐套";
    TData data;
    TGlobal global;
    data.cn().connect("127.0.0.1", server.port());
    MessageScript messages; // any box would be a failure; it is counted below

    std::unique_ptr<TfrmMain> window;
    reportLogin(window, repeats);
    reportNarrowing(*window, repeats);
    reopenWholeList();
    reportExports(*window, outDir.path(), repeats);
    window.reset();
    std::printf("message boxes shown: %zu\n", messages.shown().size());
    for (const QString &text : messages.texts())
        std::printf("   %s\n", text.toUtf8().constData());
    return messages.shown().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ClientApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        return runBench(repeats);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_startup_bench: %s\n", e.what());
        return 1;
    }
}
