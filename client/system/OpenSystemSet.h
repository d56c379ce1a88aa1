#pragma once

class QWidget;

namespace ko::client {

/// Shows the system settings modally over `parent` and frees them when they close; true when
/// they were saved.
bool OpenSystemSet(QWidget *parent);

} // namespace ko::client
