// Measures the customer window against a real KoServer with 1,000 and with 100,000 customers: 修改
// on the main window to the customer window on screen, and its 确定 (a changed short name) to
// the list painting the change. Each figure is the median of several runs; the save is checked
// to leave the list as it was loaded (no packet fetched, no reopening) and to show the new name.
// Run: scripts/build.sh release && QT_QPA_PLATFORM=offscreen
// build/release/bench/ko_customer_edit_bench Usage: ko_customer_edit_bench [repeats]

#include "bench/BenchData.h"
#include "bench/GridPainted.h"
#include "client/customers/MainWindowLayout.h"
#include "client/customers/TfrmCustomEdit.h"
#include "client/customers/frmMainUnit.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridModel.h"
#include "client/session/AppPath.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/ClientApplication.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::client;
using namespace ko::bench;

namespace {

// Selecting all first makes the typed text replace the current name in a line edit; other widgets
// only get focus, so keys are added to their content. Each character goes as a key press carrying
// only its text, with key code 0.
void typeInto(QWidget &edit, const QString &text)
{
    edit.setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(&edit))
        line->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
}

// Times are in seconds. listKept holds only when the list was not reopened, fetched no further
// rows and kept no pending change.
struct Run
{
    double open = 0;
    double save = 0;
    bool listKept = false;
    bool changeShown = false;
};

/// 修改 on the customer at `row` of the list, a new short name typed, 确定.
Run editOnce(TfrmMain &window, int row, const QString &name)
{
    DbGrid &grid = *window.layoutWidgets().customerGrid;
    ClientDataSet &kh = Data().Kh();
    kh.first();
    // first() then moveBy(row - 1) lands on the row-th record counting from 1. processEvents lets
    // the grid follow before anything is measured.
    kh.moveBy(row - 1);
    QCoreApplication::processEvents();
    const int loadedBefore = kh.loadedRecordCount();
    int reopened = 0;
    // Any close or reopen of the sKh source during the edit raises this count.
    const auto counter = QObject::connect(&Data().dataSource("sKh"), &DataSource::activeChanged,
                                          [&] { ++reopened; });
    Run run;
    Clock::time_point start, clicked;
    // Runs when the modal customer form appears: open is measured from the menu trigger to this
    // point, and the save clock starts just before 确定 is clicked.
    ModalFormScript script([&](QDialog &form) {
        run.open = seconds(Clock::now() - start);
        auto &edit = static_cast<TfrmCustomEdit &>(form);
        typeInto(*edit.RzDBEdit_Name, name);
        clicked = Clock::now();
        edit.btnOk_New->click();
    });
    const int column = 1; // 简称
    // Done only when the grid's current row shows the new text in the short-name column.
    bench::GridPainted painted(grid, [&] {
        const QModelIndex at = grid.currentIndex();
        return at.isValid() && grid.model()->index(at.row(), column).data().toString() == name;
    });
    // Set just before the trigger, because the form callback reads start.
    start = Clock::now();
    window.layoutWidgets().action("mnuItem_Edit")->trigger();
    if (!painted.wait())
        throw std::runtime_error("the list did not show the new short name");
    run.save = seconds(Clock::now() - clicked);
    // Disconnected here because the lambda refers to the local reopened, which dies on return.
    QObject::disconnect(counter);
    // changeCount 0 shows the edit was applied rather than left pending.
    run.listKept = reopened == 0 && kh.loadedRecordCount() == loadedBefore && kh.changeCount() == 0;
    run.changeShown = kh.fieldByName("MC").asString() == name.toStdString();
    return run;
}

void measure(int customers, int repeats)
{
    test::TempDir serverDir;
    const auto seeding = Clock::now();
    BenchData::makeServerFolder(serverDir.path(), customers);
    std::printf("seeded %d customers in %.1f s\n", customers, seconds(Clock::now() - seeding));
    test::ServerProcess server(serverDir.path());
    test::TempDir clientHome;
    // Home and account number are set before TData is constructed, which reads its settings.
    SetAppHome(QString::fromStdString(clientHome.path()));
    NetCardInfo().CurrentAccountNo = "001";
    NetCardInfo().CurrentAccountName = "示范帐套";
    TData data;
    TGlobal global;
    data.cn().connect("127.0.0.1", server.port());
    if (data.ConnectAct(0, "001") != 0)
        throw std::runtime_error("the account set could not be chosen");
    global.SetLoggedInUser(1, "SYS", "测试员", "", "(1)");
    // Records every message box; any one fails the check at the end.
    MessageScript messages; // any box would be a failure
    TfrmMain window;
    window.showMaximized();
    QCoreApplication::processEvents();

    std::vector<double> opens, saves;
    bool kept = true, shown = true;
    // A customer inside the first packet, away from its edges.
    const int row = std::min(customers, TData::PacketRecords) / 2;
    for (int i = 0; i < repeats; ++i) {
        const Run r = editOnce(window, row, QString("改名客户%1").arg(i));
        // Stored in milliseconds for the summaries below.
        opens.push_back(r.open * 1000);
        saves.push_back(r.save * 1000);
        kept = kept && r.listKept;
        shown = shown && r.changeShown;
    }
    ClientDataSet &kh = Data().Kh();
    std::printf("%d customers:\n", customers);
    std::printf("  修改 -> customer window shown: %s\n", summary(opens, "ms", 1).c_str());
    std::printf("  确定 -> list shows the change: %s\n", summary(saves, "ms", 1).c_str());
    std::printf("  check: rows loaded %d of %d, list never reopened nor fetched further: %s, "
                "change shown: %s\n",
                kh.loadedRecordCount(), customers, kept ? "yes" : "NO", shown ? "yes" : "NO");
    std::printf("  message boxes shown: %zu\n", messages.shown().size());
    for (const QString &text : messages.texts())
        std::printf("     %s\n", text.toUtf8().constData());
    // Thrown only after printing, so a failing run still reports its figures.
    if (!kept || !shown || !messages.shown().empty())
        throw std::runtime_error("a check failed");
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ClientApplication app(argc, argv);
    // Closing the customer form or the main window must not end the event loop between runs.
    QApplication::setQuitOnLastWindowClosed(false);
    // A non-numeric argument gives 0 from atoi, which is raised to 1.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    try {
        // Each size seeds its own folder and starts its own server.
        for (const int customers : {1000, 100000})
            measure(customers, repeats);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_customer_edit_bench: %s\n", e.what());
        return 1;
    }
}
