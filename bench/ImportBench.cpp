// Measures importing 100,000 customers from an .xlsx (as the grid export writes one) into an
// empty customer list of a real KoServer: reading the file, reading the stored customers and
// regions, checking every row, and storing them in one apply — the steps the user waits on
// between 导入 and the list of new customers. Each figure is the median of several runs, each
// run starting from an empty list; the peak memory is the process's resident high-water mark
// during a run above what it held before, each run in a process of its own (a process that has
// run once keeps its heap). The same customers are imported a second time from a workbook that
// also gives each customer a contact (two contact columns), which a second apply stores. Every
// run is checked to store every customer and, with contacts, every contact.
// Run: build/release/bench/ko_import_bench [repeats] [customers]

#include "bench/BenchData.h"
#include "client/customers/CustomerImportCheck.h"
#include "client/customers/CustomerImportStore.h"
#include "client/import/ImportFileReader.h"
#include "client/session/AppPath.h"
#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <xlsxwriter.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::client;
using namespace ko::bench;

namespace {

// Header row, in the order each data row writes its cells: eleven texts, then a number under 信用额度,
// a mark under 非使用中, and 备注.
const char *const Titles[] = {"编号", "简称", "全称", "所属地区", "联系人",   "电话",     "传真",
                              "地址", "邮编", "网址", "电子邮箱", "信用额度", "非使用中", "备注"};
// Appended after the fourteen titles only when contacts are wanted; the check then expects one
// contact per customer.
const char *const ContactTitles[] = {"联系人:姓名", "联系人:手机"};
// Picked by i % 4, so customer 4 gets 华东 and customer 1 gets 上海.
const char *const Regions[] = {"华东", "上海", "江苏", "浦东"};

void writeWorkbook(const std::string &path, int customers, bool contacts)
{
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes each row once a later one is started, so rows
    // must go out in ascending order, as they do here: the header at row 0, then customer i at row
    // i.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(path.c_str(), &options);
    // A workbook that could not be created leaves the sheet null, so one check covers both
    // failures.
    lxw_worksheet *sheet = workbook ? workbook_add_worksheet(workbook, nullptr) : nullptr;
    if (!sheet)
        throw std::runtime_error("the workbook could not be written");
    for (lxw_col_t c = 0; c < std::size(Titles); ++c)
        worksheet_write_string(sheet, 0, c, Titles[c], nullptr);
    if (contacts)
        for (lxw_col_t c = 0; c < std::size(ContactTitles); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(std::size(Titles)) + c, ContactTitles[c],
                                   nullptr);
    for (int i = 1; i <= customers; ++i) {
        const std::string n = std::to_string(i);
        const std::string texts[] = {"K" + n,
                                     "客户" + n,
                                     "导入测试客户有限公司" + n,
                                     Regions[i % 4],
                                     "联系人" + n,
                                     "021-" + n,
                                     "021-9" + n,
                                     "上海市某路" + n + "号",
                                     "200000",
                                     "www.k" + n + ".cn",
                                     "k" + n + "@example.cn"};
        lxw_col_t c = 0;
        for (const std::string &text : texts)
            worksheet_write_string(sheet, lxw_row_t(i), c++, text.c_str(), nullptr);
        // Credit limits cycle through 1000 to 1996: customer 997 gets 1000, customer 1000 gets
        // 1003.
        worksheet_write_number(sheet, lxw_row_t(i), c++, 1000.0 + i % 997, nullptr);
        // Every tenth customer is marked as not in use; the rest get an empty cell.
        worksheet_write_string(sheet, lxw_row_t(i), c++, i % 10 == 0 ? "√" : "", nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), c++, "备注", nullptr);
        if (contacts) {
            worksheet_write_string(sheet, lxw_row_t(i), c++, ("经办人" + n).c_str(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(i), c++, ("139" + n).c_str(), nullptr);
        }
    }
    // Closing writes the file to disk, so write errors surface only here.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("the workbook could not be written");
}

/// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char *field)
{
    // Returns -1 when the file cannot be read or the field is absent. A line such as "VmHWM:\t
    // 20480 kB" gives 20480: the callers pass the field with its colon, the characters after it
    // are skipped and trimmed, and the first word is taken.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

void execute(const std::string &statement)
{
    Data().NewDataSet("BenchExec", "pTmp", statement)->execute();
}

long countOf(const std::string &table)
{
    // The single row's first column is read as the count.
    auto count = Data().NewDataSet("BenchCount", "pTmp", "select count(*) from " + table);
    count->open();
    return long(count->field(0).value().toInt());
}

// The field order is the order of the numbers on the child's RUN line, which runInChildProcess
// rebuilds positionally.
struct Run
{
    double read = 0, load = 0, check = 0, apply = 0, total = 0;
    double peakMb = 0;
};

Run importOnce(const QString &path, int customers, int contacts)
{
    // Both tables are emptied first so that every customer and contact is an addition and the
    // counts afterwards are exact.
    execute("delete from KH");
    execute("delete from Crm_LinkMan");
    // Taken after the deletes, so only the import's own growth is measured.
    const long before = statusKb("VmRSS:");
    Run run;
    const auto start = Clock::now();
    const ImportRows rows = ImportFileReader::Read(path);
    const auto read = Clock::now();
    const CustomerImportStored stored = CustomerImportStore::Load();
    const auto loaded = Clock::now();
    // Columns are mapped from the first row's cells, which hold the titles.
    CustomerImportPlan plan = CustomerImportCheck::Run(
            rows, CustomerImportCheck::AutoMapping(rows.first().cells), {}, stored);
    const auto checked = Clock::now();
    // A plan that does not match the workbook stops the run before anything is stored.
    if (!plan.acceptable() || plan.additions.size() != customers || plan.contactCount() != contacts)
        throw std::runtime_error("the generated file did not check clean");
    // The plan is moved into the store and not touched again.
    CustomerImportStore::Apply(std::move(plan));
    const auto applied = Clock::now();
    // Read before the count queries, so their memory is not included; the difference in kB becomes
    // MB.
    run.peakMb = double(statusKb("VmHWM:") - before) / 1024.0;
    run.read = seconds(read - start);
    run.load = seconds(loaded - read);
    run.check = seconds(checked - loaded);
    run.apply = seconds(applied - checked);
    // Each step runs from the previous timestamp, so the four parts add up to the total.
    run.total = seconds(applied - start);
    if (countOf("KH") != customers || countOf("Crm_LinkMan") != contacts)
        throw std::runtime_error("not every customer or contact was stored");
    return run;
}

/// One run in this process, against the server on `port`: prints its figures on one line.
int runChild(const QStringList &args)
{
    // Arguments as main checks them: program, "--run", port, workbook, expected customers,
    // expected contacts.
    const int port = args.at(2).toInt();
    const QString file = args.at(3);
    const int customers = args.at(4).toInt();
    const int contacts = args.at(5).toInt();
    test::TempDir home;
    // A fresh home directory per child, so no client settings carry over between runs.
    SetAppHome(QString::fromStdString(home.path()));
    NetCardInfo().CurrentAccountNo = "001";
    TData data;
    data.cn().connect("127.0.0.1", port);
    // Any non-zero result means the account set was not chosen.
    if (data.ConnectAct(0, "001") != 0)
        throw std::runtime_error("the account set could not be chosen");
    const Run r = importOnce(file, customers, contacts);
    // The only output on stdout; the parent parses exactly seven space-separated words from it.
    std::printf("RUN %f %f %f %f %f %f\n", r.read, r.load, r.check, r.apply, r.total, r.peakMb);
    return 0;
}

Run runInChildProcess(int port, const std::string &file, int customers, int contacts)
{
    QProcess child;
    // The child's error messages reach this process's stderr, while its stdout is captured for the
    // figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--run", QString::number(port), QString::fromStdString(file),
                 QString::number(customers), QString::number(contacts)});
    // No time limit; a child that threw exits with 1 from main, which fails the whole benchmark
    // here.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw std::runtime_error("a run failed");
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    // Anything else written to the child's stdout would change the word count and be taken as no
    // figures.
    if (f.size() != 7 || f[0] != "RUN")
        throw std::runtime_error("a run gave no figures");
    return {f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
            f[4].toDouble(), f[5].toDouble(), f[6].toDouble()};
}

void measure(int port, const std::string &file, int repeats, int customers, bool contacts)
{
    // Fourteen or sixteen columns; the file size is shown in decimal megabytes.
    std::printf("%d customers%s, %d columns, workbook of %.1f MB\n", customers,
                contacts ? " with a contact each" : "",
                int(std::size(Titles) + (contacts ? std::size(ContactTitles) : 0)),
                double(QFileInfo(file.c_str()).size()) / 1e6);
    std::vector<double> read, load, check, apply, total, peak;
    for (int i = 0; i < repeats; ++i) {
        // With contacts the workbook holds one per customer, so the expected contact count equals
        // the customer count; without, zero.
        const Run r = runInChildProcess(port, file, customers, contacts ? customers : 0);
        read.push_back(r.read);
        load.push_back(r.load);
        check.push_back(r.check);
        apply.push_back(r.apply);
        total.push_back(r.total);
        peak.push_back(r.peakMb);
    }
    std::printf("  read the workbook:           %s\n", summary(read, "s", 3).c_str());
    std::printf("  read stored customers:       %s\n", summary(load, "s", 3).c_str());
    std::printf("  check every row:             %s\n", summary(check, "s", 3).c_str());
    std::printf("  %-29s%s\n", contacts ? "store (two applies):" : "store (one apply):",
                summary(apply, "s", 3).c_str());
    std::printf("  whole import:                %s\n", summary(total, "s", 3).c_str());
    std::printf("  peak memory above the start: %s\n", summary(peak, "MB", 1).c_str());
    // Reached only if no run threw, which is what makes this line true.
    std::printf("  check: %d customers%s stored in every run\n", customers,
                contacts ? " and their contacts" : "");
}

int runParent(int repeats, int customers)
{
    test::TempDir serverDir;
    // The account starts with no customers; the same server serves both workbooks and every run,
    // each run emptying the tables itself.
    BenchData::makeServerFolder(serverDir.path(), 0);
    test::ServerProcess server(serverDir.path());
    test::TempDir work;
    for (const bool contacts : {false, true}) {
        const std::string file = work.path() + (contacts ? "contacts.xlsx" : "customers.xlsx");
        writeWorkbook(file, customers, contacts);
        measure(server.port(), file, repeats, customers, contacts);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A core application only: the import steps measured need no widgets.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        // Child mode needs "--run" followed by exactly five arguments; any other command line runs
        // the parent.
        if (args.size() == 6 && args[1] == "--run")
            return runChild(args);
        // Non-numeric or non-positive counts become 1, since atoi yields 0 for them.
        const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
        const int customers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
        return runParent(repeats, customers);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_import_bench: %s\n", e.what());
        return 1;
    }
}
