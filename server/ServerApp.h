#pragma once

#include "server/ServerLog.h"
#include "server/ServerOptions.h"

#include <functional>
#include <string>

namespace ko::server {

/// KoServer as a program: set-up switches, or serving clients until asked to stop.
class ServerApp
{
public:
    /// A desktop front end: runs its event loop while the server serves and returns the exit
    /// status when the operator (or a signal) ends the program; the server is shut down after.
    using FrontEnd = std::function<int(ServerLog &log)>;

    explicit ServerApp(ServerOptions options);

    /// Without a front end the server runs headless until SIGINT or SIGTERM.
    int run(const FrontEnd &desktop = {});

    /// The folder of the running executable, the server folder by default.
    static std::string executableFolder();
    /// Writes one line to standard output; safe from any thread.
    static void printLine(const std::string &line);

private:
    int initialise();
    int initialisePostgres();
    int serve(const FrontEnd &desktop);

    ServerOptions m_options;
    ServerLog m_log;
};

} // namespace ko::server
