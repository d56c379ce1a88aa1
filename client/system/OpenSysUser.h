#pragma once

class QWidget;

namespace ko::client {

/// Shows the user list modally over `parent` and frees it when it closes.
void OpenSysUser(QWidget *parent);

} // namespace ko::client
