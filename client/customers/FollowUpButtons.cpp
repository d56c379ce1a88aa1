/*
 * Wires the main window's 增加 and 修改 buttons and the follow-up grid's double-click to the edit
 * window of the current tab, in mode "I", "M" or empty. The tab's index picks both the caption and
 * the table from TFollowUpTabs::Tabs, so the tabs must follow that list's order.
 */
#include "client/customers/FollowUpButtons.h"

#include "client/customers/FollowUpTabs.h"
#include "client/customers/MainWindowLayout.h"
#include "client/customers/OpenFollowUpEdit.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/session/Dm.h"
#include "client/widgets/SlotGuard.h"

#include <QPushButton>
#include <QTabBar>

namespace ko::client {

namespace {

void openForTab(QWidget &window, const TMainWindowLayout &layout, const QString &mode)
{
    const int tab = layout.tabs->currentIndex();
    DataSource *source = layout.followUpGrid->dataSource();
    // Without a current tab, or when the grid has no data source, nothing opens.
    if (tab < 0 || !source)
        return;
    FollowUpEditRequest request;
    request.caption = layout.tabs->tabText(tab);
    request.table = QString::fromUtf8(TFollowUpTabs::Tabs().at(std::size_t(tab)).table);
    request.mode = mode;
    // The customer is taken from Kh's current record only when Kh is open and not empty; otherwise
    // the request keeps its own defaults.
    if (ClientDataSet &kh = Data().Kh(); kh.isOpen() && !kh.isEmpty()) {
        request.customerId = QString::fromStdString(kh.fieldByName("ID").asString());
        request.customerName = QString::fromStdString(kh.fieldByName("QC").asString());
    }
    openFollowUpEdit(&window, request, *source);
}

} // namespace

void connectFollowUpButtons(QWidget &window, const TMainWindowLayout &layout)
{
    // The lambdas hold window and layout by reference, so both must outlive these connections,
    // which end with the window.
    QObject::connect(layout.btnAdd, &QPushButton::clicked, &window,
                     guarded([&window, &layout] { openForTab(window, layout, "I"); }));
    QObject::connect(layout.btnModify, &QPushButton::clicked, &window,
                     guarded([&window, &layout] { openForTab(window, layout, "M"); }));
    QObject::connect(layout.followUpGrid, &DbGrid::recordDoubleClicked, &window,
                     guarded([&window, &layout] { openForTab(window, layout, QString()); }));
}

} // namespace ko::client
