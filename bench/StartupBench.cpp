// Measures KoClient with 100,000 customers against a real KoServer: the login dialog's OK to the
// main window's first customer rows; a double-click on a region of 20,000 customers to the
// narrowed list's first rows; the customer grid exported to xlsx and csv from a freshly opened
// list, the rows still on the server included (time, peak memory, heap, and the rows the file
// holds). Each figure is repeated and its median printed next to a reference measured in the same
// run: the same query through a bare client dataset, to its first packet or to its last row.
// Run: scripts/build.sh release && QT_QPA_PLATFORM=offscreen build/release/bench/ko_startup_bench
// Usage: ko_startup_bench [repeats]

#include "bench/BenchData.h"
#include "bench/GridPainted.h"
#include "client/customers/CustomerTree.h"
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
using namespace ko::bench;

namespace {

// Must match the count passed to makeServerFolder below, since the checks print Customers + 1 as
// the expected export rows (the extra row is the titles) and narrowedCustomers(Customers) as the
// narrowed count.
constexpr int Customers = 100000;
constexpr const char *NarrowedRegion = BenchData::NarrowedRegion;

// --- waiting for the grid ----------------------------------------------------------------------

DbGrid &customerGrid(TfrmMain &window)
{
    return *window.layoutWidgets().customerGrid;
}

/// The customer query `text` ("": the provider's own) opened through a client dataset made as
/// the data module makes the customer list, to its first packet or to its last row.
std::vector<double> bareOpen(const std::string &text, int repeats, bool toTheEnd)
{
    // A fresh dataset per repeat means no rows from an earlier open carry over. Only open() and
    // last() are timed; creating the fields is left outside the clock.
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        ClientDataSet kh("KhBench");
        // This is the same connection the main window's datasets use, so both sides of each
        // comparison go through one session.
        kh.setConnection(&Data().cn());
        kh.setProviderName("pKh");
        kh.setCommandText(text);
        kh.setPacketRecords(TData::PacketRecords);
        kh.createFields();
        const auto start = Clock::now();
        kh.open();
        // last() fetches every remaining packet; without it the time stops after the first packet
        // of PacketRecords rows.
        if (toTheEnd)
            kh.last();
        times.push_back(seconds(Clock::now() - start));
    }
    return times;
}

// --- 1: login to first rows --------------------------------------------------------------------

/// Start-up from the login dialog on, as KoClientApp runs it; the window is left open.
double loginToFirstRows(std::unique_ptr<TfrmMain> &window)
{
    // Set inside the scripted answer, so the time starts at the OK press and excludes building the
    // login dialog.
    Clock::time_point ok;
    {
        std::unique_ptr<TfrmLogin> login;
        {
            WaitCursor busy;
            login = std::make_unique<TfrmLogin>();
        }
        if (!login->Ready() || !login->PrepareShow())
            throw std::runtime_error("the login dialog is not ready");
        // The scripted answer records the moment and presses the dialog's OK button, so
        // ExecModalForm returns without a user.
        ModalFormScript script([&](QDialog &form) {
            ok = Clock::now();
            form.findChild<QPushButton *>("btnOk")->click();
        });
        if (!ExecModalForm(*login))
            throw std::runtime_error("the login was refused");
    }
    {
        WaitCursor busy;
        // Built under a wait cursor, as KoClientApp::createMainWindow does.
        window = std::make_unique<TfrmMain>();
    }
    // The paint watcher exists before the window is shown, so a paint during showMaximized is not
    // missed.
    bench::GridPainted painted(customerGrid(*window));
    window->showMaximized();
    if (!painted.wait())
        throw std::runtime_error("the customer list showed no rows");
    // Spans the login's own work after OK, the main window's construction and the first painted
    // rows.
    return seconds(Clock::now() - ok);
}

// --- 2: narrowing by a region ------------------------------------------------------------------

QTreeWidgetItem *regionNode(TfrmMain &window)
{
    QTreeWidget &tree = *window.layoutWidgets().tree;
    // Matches the region's text exactly anywhere in the tree; the first match is used.
    const auto found = tree.findItems(NarrowedRegion, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        throw std::runtime_error("the tree has no region node");
    return found.first();
}

double doubleClickToFirstRows(TfrmMain &window)
{
    QTreeWidget &tree = *window.layoutWidgets().tree;
    QTreeWidgetItem *node = regionNode(window);
    // Selection and its events are handled before the clock starts, so only the double-click's
    // work is timed.
    tree.setCurrentItem(node);
    QCoreApplication::processEvents();
    bench::GridPainted painted(customerGrid(window));
    const auto start = Clock::now();
    // The signal is emitted directly, as a real double-click would emit it, without synthesised
    // mouse events.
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
    // A line reads like "VmRSS:   12345 kB"; stol skips the blanks and stops at " kB". The result
    // is -1 when the key is absent.
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

void resetPeakRss()
{
    // Writing 5 to clear_refs resets the kernel's peak resident figure (VmHWM) to the current
    // resident size, so the VmHWM read after the export is that export's own peak.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double mb(double bytes)
{
    // Decimal megabytes: 2,500,000 bytes give 2.5.
    return bytes / 1e6;
}

struct ExportRun
{
    double seconds = 0;
    double peakIncreaseMb = 0;
    double heapBeforeMb = 0;
    double heapAfterMb = 0;
};

/// The main window's customer list opened again: only its first packet is loaded.
void reopenWholeList()
{
    // Closing and clearing the command text returns the list to the provider's own query, which
    // drops any narrowing from step 2; open() then loads only the first packet.
    ClientDataSet &kh = Data().Kh();
    kh.close();
    kh.setCommandText({});
    kh.open();
    QCoreApplication::processEvents();
}

/// Presses btnExcel on a freshly opened list with the save dialog answering `path` in `format`.
ExportRun exportOnce(TfrmMain &window, const QString &path, TGridExportFormat::Format format)
{
    TGridExport::SetSaveDialog([=](QWidget *, const QString &, const QStringList &filters,
                                   QString &name, QString &filter) {
        name = path;
        // The format's enum value is used as the index into the dialog's filter list.
        filter = filters.at(format);
        return true;
    });
    // Removing the old file means the row check reads only what this export wrote.
    QFile::remove(path);
    reopenWholeList(); // freshly opened: the export fetches the rows still on the server
    ExportRun run;
    // glibc's malloc_trim releases freed heap pages before the heap and resident baselines are
    // taken.
    malloc_trim(0);
    run.heapBeforeMb = mb(double(heapInUse()));
    resetPeakRss();
    const long rssBefore = statusKb("VmRSS");
    const auto start = Clock::now();
    // The click's whole handling, including fetching the rows still on the server and writing the
    // file, falls inside the timed span.
    window.findChild<QToolButton *>("btnExcel")->click();
    run.seconds = seconds(Clock::now() - start);
    // Both figures are in KiB: a rise from 200,000 to 251,200 KiB gives 51,200 × 1024 / 1e6 ≈ 52.4
    // MB.
    run.peakIncreaseMb = double(statusKb("VmHWM") - rssBefore) * 1024 / 1e6;
    run.heapAfterMb = mb(double(heapInUse()));
    TGridExport::SetSaveDialog(nullptr);
    return run;
}

long csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // One CRLF per line, titles included, so a complete csv gives Customers + 1; -1 when the file
    // cannot be opened.
    return long(file.readAll().count("\r\n"));
}

long xlsxRows(const QString &path)
{
    QProcess unzip;
    // unzip -p writes the sheet's XML to standard output; each "<row " is one row. The count is -1
    // if unzip fails or runs past 60 s.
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
        // Times and peaks are summarised over all repeats; the heap figures printed are those of
        // the last repeat only.
        ExportRun last;
        for (int i = 0; i < repeats; ++i) {
            last = exportOnce(window, path, kind.format);
            times.push_back(last.seconds);
            peaks.push_back(last.peakIncreaseMb);
        }
        std::printf("3. export %s of %d rows from a freshly opened list: %s; peak RSS increase %s; "
                    "heap in use %.1f MB before, %.1f MB after\n",
                    kind.name, Customers, summary(times, "s", 3).c_str(),
                    summary(peaks, "MB", 1).c_str(), last.heapBeforeMb, last.heapAfterMb);
        // The reference reads the whole list, as the export must, so the two are comparable.
        std::printf("   reference, the list opened and read to its end through a bare dataset: "
                    "%s\n",
                    summary(bareOpen({}, repeats, true), "s", 3).c_str());
        std::printf("   check: %s file holds %ld rows with the titles (expected %d)\n", kind.name,
                    kind.rows(path), Customers + 1);
    }
}

// --- the run -----------------------------------------------------------------------------------

void reportLogin(std::unique_ptr<TfrmMain> &window, int repeats)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        // Each repeat destroys the previous main window before logging in again; the last repeat's
        // window stays open for steps 2 and 3.
        window.reset();
        times.push_back(loginToFirstRows(window));
    }
    std::printf("1. login OK -> main window with first customer rows: %s\n",
                summary(times, "s", 3).c_str());
    std::printf("   reference, the list's first packet through a bare dataset: %s\n",
                summary(bareOpen({}, repeats, false), "s", 3).c_str());
    // A row count of one packet and "yes" show the window loaded only the first packet, as the
    // bare-dataset reference does.
    std::printf("   check: the grid shows %d rows loaded of the list; the server has more: %s\n",
                customerGrid(*window).gridModel()->rowCount(),
                Data().Kh().allFetched() ? "no" : "yes");
}

void reportNarrowing(TfrmMain &window, int repeats)
{
    std::vector<double> times;
    // Every repeat double-clicks the same node, so every repeat narrows the list again.
    for (int i = 0; i < repeats; ++i)
        times.push_back(doubleClickToFirstRows(window));
    std::printf("2. double-click on region %s -> narrowed list with first rows: %s\n",
                NarrowedRegion, summary(times, "s", 3).c_str());
    // The reference query is built from the same condition the tree applies; no condition gives an
    // empty one.
    const std::optional<QString> condition = TCustomerTree::ConditionFor(regionNode(window));
    std::printf("   reference, the same query's first packet through a bare dataset: %s\n",
                summary(bareOpen(TCustomerTree::CustomerQuery(condition.value_or(QString()))
                                         .toStdString(),
                                 repeats, false),
                        "s", 3)
                        .c_str());
    ClientDataSet &kh = Data().Kh();
    // Fetched after the timing, so the count covers every narrowed row, not only the first packet.
    kh.fetchAll();
    std::printf("   check: the narrowed list holds %d customers (expected %d)\n", kh.recordCount(),
                BenchData::narrowedCustomers(Customers));
}

int runBench(int repeats)
{
    test::TempDir serverDir;
    const auto seeding = Clock::now();
    BenchData::makeServerFolder(serverDir.path(), Customers);
    std::printf("seeded %d customers in %.1f s\n", Customers, seconds(Clock::now() - seeding));
    test::ServerProcess server(serverDir.path());

    test::TempDir clientHome;
    test::TempDir outDir;
    SetAppHome(QString::fromStdString(clientHome.path()));
    // These fields are set here because the account-selection dialog that KoClientApp runs before
    // the login is not run.
    NetCardInfo().CurrentAccountNo = "001";
    NetCardInfo().CurrentAccountName = "示范帐套";
    // The data module and the session object are made before any window, as KoClientApp does.
    TData data;
    TGlobal global;
    data.cn().connect("127.0.0.1", server.port());
    // Records every message box from here on; a non-empty record makes the exit status 1.
    MessageScript messages; // any box would be a failure; it is counted below

    std::unique_ptr<TfrmMain> window;
    reportLogin(window, repeats);
    // The order matters: narrowing works on the window left by the login step, and each export
    // reopens the whole list, undoing that narrowing.
    reportNarrowing(*window, repeats);
    reportExports(*window, outDir.path(), repeats);
    // The window goes before the data module and session object, which are destroyed when this
    // function returns.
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
    // Keeps the application running when a main window is destroyed between repeats.
    QApplication::setQuitOnLastWindowClosed(false);
    // At least one repeat; five when no argument is given.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        // Any step that throws ends the bench with its message and status 1.
        return runBench(repeats);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_startup_bench: %s\n", e.what());
        return 1;
    }
}
