#pragma once

#include "client/data/DataSetEvents.h"

#include <QMainWindow>

#include <memory>

class QTreeWidgetItem;

namespace ko::client {

class TCustomerTree;
class ConnectionKeeper;
class TMainWindowLayout;

/// The client's main window: the customer list narrowed by the region and classification
/// tree, the follow-up records of the current customer in tabs below, and the menus and tool
/// bar that open every other screen. Closing it (after a question) ends the client.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr const char *ProductTitle = "Korin客户管理软件";
    static constexpr int ReconnectedNoticeMs = 10000;

    /// Loads the user's rights, opens the customer list and builds the tree; the data module
    /// and the session object must exist and the user must have logged in.
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    TMainWindowLayout &layoutWidgets() const { return *m_layout; }
    TCustomerTree &customerTree() const { return *m_tree; }

    /// The tree's double-click: narrows the customer list to the node's customers.
    void NarrowToNode(QTreeWidgetItem *node);
    /// Reopens the follow-up records of the current tab for the current customer.
    void RefreshFollowUps();
    /// Opens again what the window shows, once the session is connected anew.
    void Reopen();
    void DeleteCustomer();
    /// Opens the customer import; shows what it stored.
    void ImportCustomers();
    void DeleteFollowUp();
    /// The find dialog over the customer list, while the list is open.
    void FindCustomer();
    void ToggleTree();
    void ShowAbout();

    /// The status bar's product notice, for the given year.
    static QString ProductNotice(int year);

signals:
    /// The user confirmed closing; the client ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void applyFont();
    void connectActions();
    void buildPopGrid();
    void fillStatusBar();
    void setTitles();
    void openCustomers();
    void setUpCustomerColumns();

    std::unique_ptr<TMainWindowLayout> m_layout;
    std::unique_ptr<TCustomerTree> m_tree;
    DataSetEvents m_savedKhEvents;
    ConnectionKeeper *m_keeper = nullptr;
    bool m_closed = false;
};

} // namespace ko::client
