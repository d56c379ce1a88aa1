#pragma once

#include "client/customers/frmMainUnit.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/session/LoginTestBase.h"

#include <memory>
#include <set>
#include <string>

namespace ko::test {

/// A real server with regions three levels deep, customer classifications (one caption with a
/// quote), customers with follow-up records, and the main window opened on them.
class MainWindowTestBase : public LoginTestBase
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Logs in as `code` in the groups `groups` and opens the main window.
    void openWindow(const QString &code = "SYS", const QString &groups = "(1)");

    /// The BH values of the customers the list shows now.
    std::set<std::string> listedNumbers();
    /// Moves the customer list to the customer with that number.
    void goToCustomer(const std::string &number);

    std::unique_ptr<client::MessageScript> m_messages;
    std::unique_ptr<client::ModalFormScript> m_forms;
    std::unique_ptr<client::TfrmMain> m_window;
};

} // namespace ko::test
