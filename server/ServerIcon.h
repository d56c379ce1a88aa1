#pragma once

#include <QIcon>

namespace ko::server {

/// The picture of the tray icon and the server window, drawn at start.
class ServerIcon
{
public:
    static QIcon make();
};

} // namespace ko::server
