#pragma once

#include "server/ServerLog.h"
#include "server/ServerOptions.h"

#include <string>

namespace ko::server {

/// KoServer as a program: set-up switches, or serving clients until asked to stop.
class ServerApp
{
public:
    explicit ServerApp(ServerOptions options);

    int run();

    /// The folder of the running executable, the server folder by default.
    static std::string executableFolder();

private:
    int initialise();
    int serve();

    ServerOptions m_options;
    ServerLog m_log;
};

} // namespace ko::server
