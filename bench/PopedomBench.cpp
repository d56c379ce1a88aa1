// Measures the rights screen against a real KoServer for the administrators' group, which holds
// every function: opening the screen until its function tree is filled, and saving the group's
// rights (one apply replacing every row). The save is set beside the same rows written one
// statement per row through the temporary query, as a save without one transaction would.
// Extra generated functions (each with six items, all granted) show how both grow.
// Run: scripts/build.sh release && build/release/bench/ko_popedom_bench [extra functions] [runs]

#include "bench/AdministratorSession.h"
#include "bench/BenchData.h"
#include "client/data/ClientDataSet.h"
#include "client/session/Dm.h"
#include "client/system/GroupRightsStore.h"
#include "client/system/RightsTreeRoutines.h"
#include "client/system/TfrmPopedom.h"
#include "client/widgets/ClientApplication.h"
#include "client/widgets/MessageScript.h"
#include "db/SqliteEngine.h"
#include "shared/sql/SqlLiterals.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDate>
#include <QTreeWidget>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ko;
using namespace ko::client;
using namespace ko::bench;

namespace {

/// Adds `extra` functions under 基础资料, granted with all their items to group 1.
void seedFunctions(const std::string &file, int extra)
{
    // The engine registers the text collation the keys are declared with.
    db::SqliteEngine engine(db::SqliteOptions{file});
    std::string script = "begin;";
    for (int i = 1; i <= extra; ++i) {
        const std::string no = "01" + std::to_string(1000 + i);
        const std::string object = "mnuBench" + std::to_string(i);
        script += "insert into Sys_FuncTree_erp values('" + no + "','功能" + std::to_string(i)
                  + "','01','Base','" + object + "');";
        script += "insert into Sys_GroupFuncRight values('KO',1,'" + no + "','" + object
                  + "','Browse,Add,Modify,Delete,Print,Export','2024-01-01');";
    }
    engine.executeScript(script + "commit;");
}

struct Figures
{
    std::vector<double> open, save, perStatement;
    int rows = 0;
};

/// Writes the ticked nodes as a save without one apply would: a delete, then one insert each.
void savePerStatement(TfrmPopedom &screen)
{
    ClientDataSet &tmp = Data().Tmp();
    const auto exec = [&tmp](const std::string &sql) {
        tmp.close();
        tmp.setCommandText(sql);
        tmp.execute();
    };
    exec(GroupRightsStore::DeleteStatement("1"));
    const std::string date = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    for (QTreeWidgetItem *node : treeOrder(*screen.fcTreeView1)) {
        const QString object = node->data(0, ObjectNameRole).toString();
        if (object.isEmpty() || !isTicked(*node))
            continue;
        exec("insert into Sys_GroupFuncRight values('KO',1,"
             + sql::quoteText(node->data(0, KeyRole).toString().toStdString()) + ","
             + sql::quoteText(object.toStdString()) + ","
             + sql::quoteText(node->data(0, FuncItemsRole).toString().toStdString()) + ",'" + date
             + "')");
    }
}

Figures measure(int extra, int runs)
{
    test::TempDir serverDir;
    BenchData::makeServerFolder(serverDir.path(), 0);
    seedFunctions(serverDir.path() + "data/001/KoData.mdb", extra);
    test::ServerProcess server(serverDir.path());
    AdministratorSession session(server.port());
    TData &data = session.data();
    MessageScript messages;
    Figures f;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        TfrmPopedom screen;
        screen.show(); // the first group's tree is filled when the screen shows
        QCoreApplication::processEvents();
        f.open.push_back(seconds(Clock::now() - start) * 1000);
        if (screen.GroupID() != "1" || screen.fcTreeView1->topLevelItemCount() == 0)
            throw std::runtime_error("the administrators' tree was not shown");

        start = Clock::now();
        screen.SaveRights();
        f.save.push_back(seconds(Clock::now() - start) * 1000);

        start = Clock::now();
        savePerStatement(screen);
        f.perStatement.push_back(seconds(Clock::now() - start) * 1000);
        screen.close();
        QCoreApplication::processEvents();
    }
    ClientDataSet &tmp = data.Tmp();
    tmp.close();
    tmp.setCommandText("select count(*) from Sys_GroupFuncRight where UserGroupNo=1");
    tmp.open();
    f.rows = int(tmp.field(0).asFloat());
    tmp.close();
    if (!messages.shown().empty())
        throw std::runtime_error("a message box was shown: "
                                 + messages.shown().front().text.toStdString());
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    ClientApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int extra = argc > 1 ? std::max(0, std::atoi(argv[1])) : 0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        for (const int n : {0, extra}) {
            const Figures f = measure(n, runs);
            std::printf("administrators' group, %d granted rows (%d extra functions), %d runs:\n",
                        f.rows, n, runs);
            std::printf("  open until the tree is shown:   %s\n", summary(f.open, "ms", 1).c_str());
            std::printf("  save (one apply):               %s\n", summary(f.save, "ms", 1).c_str());
            std::printf("  the same rows, one statement each: %s\n",
                        summary(f.perStatement, "ms", 1).c_str());
            if (n == extra)
                break;
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ko_popedom_bench: %s\n", e.what());
        return 1;
    }
}
