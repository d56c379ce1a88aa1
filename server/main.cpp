#include "server/ServerApp.h"
#include "shared/Error.h"

#include <csignal>
#include <iostream>

int main(int argc, char **argv)
{
    // Signals are waited for by the server's own thread; block them before any thread starts.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const auto options = ko::server::ServerOptions::parse({argv + 1, argv + argc});
        return ko::server::ServerApp(options).run();
    } catch (const std::exception &e) {
        std::cerr << "KoServer: " << e.what() << "\n";
        return 2;
    }
}
