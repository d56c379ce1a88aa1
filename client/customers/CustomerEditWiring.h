#pragma once

namespace ko::client {

class TfrmMain;

/// Connects the main window's ways to the customer window: 客户管理 → 增加 and 修改, their tool
/// buttons and pop-up copies, and a double-click on the customer list. Each goes through its menu
/// entry, so a user without the entry's right cannot open the window by any of them.
void ConnectCustomerEdit(TfrmMain &window);

} // namespace ko::client
