// Measures the generic list window holding 100,000 customers against a real KoServer, each step
// beside the same work done by SQLite on the account database the server reads:
//  - sort: a title click, ascending and then descending, on a number column (信用额度, XYED) and
//    on a text column (简称, MC), until the grid paints the first row of the new order; beside
//    "select * from KH order by <column> [desc]" stepped to its last row, every value read by its
//    type;
//  - totals (统计): the totals text over the list's number columns; beside
//    "select count(*), sum(…) … from KH";
//  - export to csv: the list's columns written to a file; beside the same columns of
//    "select … from KH order by ID" written as comma-separated values, as SQLite's shell does.
// The two sides take turns, several runs each, and the medians are compared.
// Run: scripts/build.sh release && build/release/bench/ko_list_bench [customers] [runs]

#include "bench/BenchData.h"
#include "bench/GridPainted.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/export/GridExport.h"
#include "client/forms/TfrmComJbzl.h"
#include "client/session/AppPath.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/ClientApplication.h"
#include "client/widgets/MessageScript.h"
#include "jet/SqliteJetFunctions.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::client;
using namespace ko::bench;

namespace {

struct ColumnSpec
{
    const char *field;
    const char *title;
    int width;
};

// The list's columns: what the export writes and the totals sum (the number ones).
const ColumnSpec Columns[] = {
        {"BH", "编号", 60},       {"MC", "简称", 100},      {"QC", "全称", 160},
        {"XYED", "信用额度", 90}, {"QCJE", "期初金额", 90}, {"QMJE", "应收金额", 90},
};

/// A customer list as a descendant of the list window makes one.
class CustomerList : public TfrmComJbzl
{
public:
    CustomerList()
    {
        setWindowTitle("客户资料");
        TableName = "KH";
        SqlText = "select * from KH order by ID";
        aTotal->setVisible(true);
        DBGrid1->setDataSource(&Data().dataSource("sKh"));
        for (const ColumnSpec &c : Columns)
            DBGrid1->addColumn(c.field, c.title, c.width);
    }
};

/// SQLite over the account database, read as the server reads it.
class Reference
{
public:
    explicit Reference(const std::string &file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        jet::prepareJetConnection(m_db); // text columns compare as the server's queries do
    }
    ~Reference() { sqlite3_close(m_db); }

    /// Steps `sql` to its end, handing each row to `row`; the rows stepped.
    int run(const std::string &sql, const std::function<void(sqlite3_stmt *)> &row)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            row(st);
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

/// A comma-separated value as SQLite's shell writes it: texts quoted when they must be.
void appendCsv(std::string &line, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        line += std::to_string(sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(v));
        line += buf;
        break;
    }
    case SQLITE_TEXT: {
        const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const std::string_view text(t, std::size_t(sqlite3_value_bytes(v)));
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            line += text;
        } else {
            line += '"';
            for (const char ch : text) {
                if (ch == '"')
                    line += '"';
                line += ch;
            }
            line += '"';
        }
        break;
    }
    default:
        break;
    }
}

struct Figures
{
    std::vector<double> client, reference;
};

void report(const char *what, const Figures &f)
{
    const double c = median(f.client), r = median(f.reference);
    std::printf("  %-34s list %s | SQLite %s | list/SQLite %.2f\n", what,
                summary(f.client, "ms", 1).c_str(), summary(f.reference, "ms", 1).c_str(),
                r > 0 ? c / r : 0.0);
}

double timed(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return seconds(Clock::now() - start) * 1000;
}

void measure(int customers, int runs)
{
    test::TempDir serverDir;
    const auto seeding = Clock::now();
    BenchData::makeServerFolder(serverDir.path(), customers);
    std::printf("seeded %d customers in %.1f s\n", customers, seconds(Clock::now() - seeding));
    const std::string file = serverDir.path() + "data/001/KoData.mdb";
    test::ServerProcess server(serverDir.path());
    test::TempDir clientHome;
    SetAppHome(QString::fromStdString(clientHome.path()));
    NetCardInfo().CurrentAccountNo = "001";
    TData data;
    TGlobal global;
    data.cn().connect("127.0.0.1", server.port());
    if (data.ConnectAct(0, "001") != 0)
        throw std::runtime_error("the account set could not be chosen");
    MessageScript messages;
    CustomerList list;
    list.resize(1200, 800);
    list.show();
    QCoreApplication::processEvents();
    ClientDataSet &kh = *list.ListDataSet;
    // The list holds every row before anything is measured: the figures are the list's work,
    // not the fetch (measured by the server benchmark).
    kh.fetchAll();
    if (kh.recordCount() != customers)
        throw std::runtime_error("the list does not hold every customer");
    Reference sqlite(file);
    test::TempDir out;

    Figures sortNumber[2], sortText[2], totals, csv;
    std::string clientTotals, referenceTotals;
    std::size_t clientBytes = 0, referenceBytes = 0;
    bool ordersAgree = true;
    for (int run = 0; run < runs; ++run) {
        const struct
        {
            int column;
            const char *field;
            Figures *figures;
        } sorts[] = {{3, "XYED", sortNumber}, {1, "MC", sortText}};
        for (const auto &s : sorts) {
            for (int descending = 0; descending < 2; ++descending) {
                // The first row the new order shows, read back from SQLite's order.
                std::string firstBySqlite;
                const std::string sql = std::string("select * from KH order by ") + s.field
                                        + (descending ? " desc" : "") + ", ID";
                double numbers = 0;
                std::size_t bytes = 0;
                s.figures[descending].reference.push_back(timed([&] {
                    sqlite.run(sql, [&](sqlite3_stmt *st) { readRowTyped(st, numbers, bytes); });
                }));
                sqlite.run(sql + " limit 1", [&](sqlite3_stmt *st) {
                    firstBySqlite = std::to_string(sqlite3_column_int64(st, 0));
                });
                kh.first();
                bench::GridPainted painted(*list.DBGrid1);
                s.figures[descending].client.push_back(timed([&] {
                    list.DBGrid1TitleClick(s.column);
                    painted.wait();
                }));
                kh.first();
                const bool markerRight = list.DBGrid1->column(s.column)->sortMarker()
                                         == (descending ? DbGridColumn::SortMarker::Descending
                                                        : DbGridColumn::SortMarker::Ascending);
                ordersAgree = ordersAgree && markerRight
                              && kh.fieldByName("ID").asString() == firstBySqlite;
            }
        }

        totals.client.push_back(timed([&] { clientTotals = list.TotalsText().toStdString(); }));
        totals.reference.push_back(timed([&] {
            sqlite.run("select count(*), sum(XYED), sum(QCJE), sum(QMJE) from KH",
                       [&](sqlite3_stmt *st) {
                           char buf[200];
                           std::snprintf(buf, sizeof buf, "%lld %.2f %.2f %.2f",
                                         sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1),
                                         sqlite3_column_double(st, 2),
                                         sqlite3_column_double(st, 3));
                           referenceTotals = buf;
                       });
        }));

        const QString csvPath = QString::fromStdString(out.path()) + "list.csv";
        TGridExport::SetSaveDialog([&](QWidget *, const QString &, const QStringList &,
                                       QString &fileName, QString &filter) {
            fileName = csvPath;
            filter = "Comma separated values (*.csv)";
            return true;
        });
        csv.client.push_back(timed([&] { list.pmnExcelClick(); }));
        clientBytes = std::size_t(QFile(csvPath).size());
        const std::string referencePath = out.path() + "sqlite.csv";
        csv.reference.push_back(timed([&] {
            std::FILE *f = std::fopen(referencePath.c_str(), "wb");
            std::string line;
            line.reserve(512);
            std::string head;
            for (const ColumnSpec &c : Columns)
                head += std::string(head.empty() ? "" : ",") + c.title;
            head += "\r\n";
            std::fwrite(head.data(), 1, head.size(), f);
            sqlite.run("select BH,MC,QC,XYED,QCJE,QMJE from KH order by ID", [&](sqlite3_stmt *st) {
                line.clear();
                for (int c = 0; c < 6; ++c) {
                    if (c > 0)
                        line += ',';
                    appendCsv(line, sqlite3_column_value(st, c));
                }
                line += "\r\n";
                std::fwrite(line.data(), 1, line.size(), f);
            });
            std::fclose(f);
        }));
        referenceBytes = std::size_t(QFile(QString::fromStdString(referencePath)).size());
    }

    std::printf("%d customers held by the list, %d runs each side:\n", customers, runs);
    report("sort 信用额度 ascending", sortNumber[0]);
    report("sort 信用额度 descending", sortNumber[1]);
    report("sort 简称 ascending", sortText[0]);
    report("sort 简称 descending", sortText[1]);
    report("totals (统计)", totals);
    report("export to csv", csv);
    std::printf("  check: first rows of each order agree with SQLite: %s\n",
                ordersAgree ? "yes" : "NO");
    std::string shownTotals = clientTotals;
    for (std::size_t at; (at = shownTotals.find("\r\n\r\n")) != std::string::npos;)
        shownTotals.replace(at, 4, " | ");
    std::printf("  totals: list \"%s\"; SQLite %s\n", shownTotals.c_str(), referenceTotals.c_str());
    std::printf("  csv bytes: list %zu, SQLite %zu\n", clientBytes, referenceBytes);
    if (!messages.shown().empty()) {
        for (const QString &text : messages.texts())
            std::printf("  message: %s\n", text.toUtf8().constData());
        throw std::runtime_error("a message box was shown");
    }
    if (!ordersAgree)
        throw std::runtime_error("the list's order differs from SQLite's");
    list.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ClientApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int customers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        measure(customers, runs);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_list_bench: %s\n", e.what());
        return 1;
    }
}
