#pragma once

class QWidget;

namespace ko::client {

/// Shows the rights screen modally over `parent` and frees it when it closes.
void OpenPopedom(QWidget *parent);

} // namespace ko::client
