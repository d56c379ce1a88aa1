#include "server/ServerApp.h"
#include "server/ServerDesktop.h"
#include "server/SignalWaiter.h"

#include <csignal>
#include <iostream>

int main(int argc, char **argv)
{
    // Signals are waited for by a thread of the server; block them before any thread starts.
    ko::server::SignalWaiter::blockSignals();
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const auto options = ko::server::ServerOptions::parse({argv + 1, argv + argc});
        ko::server::ServerApp app(options);
        return app.run(ko::server::ServerDesktop::frontEnd(options.headless, argc, argv));
    } catch (const std::exception &e) {
        std::cerr << "KoServer: " << e.what() << "\n";
        return 2;
    }
}
