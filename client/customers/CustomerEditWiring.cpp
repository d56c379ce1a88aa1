#include "client/customers/CustomerEditWiring.h"

#include "client/customers/FollowUpTabs.h"
#include "client/customers/MainWindowLayout.h"
#include "client/customers/TfrmCustomEdit.h"
#include "client/customers/frmMainUnit.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/session/Dm.h"

#include <QAction>

namespace ko::client {

namespace {

void editCustomer(TfrmMain &window, const QString &mode)
{
    ClientDataSet &kh = Data().Kh();
    // There is nothing to change without a customer under the cursor.
    if (mode != "A" && (!kh.isOpen() || kh.isEmpty()))
        return;
    const QString shownFor = TFollowUpTabs::CustomerId(kh);
    // While the window is open its handlers stand in for the list's, so the follow-up tabs did
    // not follow 前一/后一 or a new customer: they catch up once it is gone, however it went.
    const auto catchUp = [&] {
        if (TFollowUpTabs::CustomerId(kh) != shownFor)
            window.RefreshFollowUps();
    };
    try {
        OpenCustomEdit(&window, Data().dataSource("sKh"), mode);
    } catch (...) {
        try {
            catchUp();
        } catch (...) {
            // The window's own failure is the one the user is told of.
        }
        throw;
    }
    catchUp();
}

} // namespace

void ConnectCustomerEdit(TfrmMain &window)
{
    TMainWindowLayout &l = window.layoutWidgets();
    l.onTriggered("mnuItem_New", "btnNew", [&window] { editCustomer(window, "A"); });
    l.onTriggered("mnuItem_Edit", "btnEdit", [&window] { editCustomer(window, "M"); });
    // A disabled entry ignores trigger(): the double-click keeps to the entry's right.
    QAction *edit = l.action("mnuItem_Edit");
    QObject::connect(l.customerGrid, &DbGrid::recordDoubleClicked, edit, &QAction::trigger);
}

} // namespace ko::client
