#pragma once

class QWidget;

namespace ko::client {

class TMainWindowLayout;

/// Opens the follow-up edit window of the current tab from the main window: 增加 adds a
/// record for the current customer, 修改 and a double-click on the tab's grid edit the current
/// record.
void connectFollowUpButtons(QWidget &window, const TMainWindowLayout &layout);

} // namespace ko::client
