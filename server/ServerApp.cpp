#include "server/ServerApp.h"

#include "server/ClassRegistry.h"
#include "server/DataService.h"
#include "server/ServerPaths.h"
#include "server/init/DataFolder.h"

#include <grpcpp/grpcpp.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

namespace ko::server {

ServerApp::ServerApp(ServerOptions options)
    : m_options(std::move(options))
{
    if (m_options.home.empty())
        m_options.home = executableFolder();
}

std::string ServerApp::executableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : exe.parent_path().string() + "/";
}

int ServerApp::run()
{
    if (m_options.help) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    if (m_options.initFolder)
        return initialise();
    const ServerPaths paths(m_options.home);
    ClassRegistry registry(paths.classRegistry());
    if (m_options.regServer || m_options.unregServer) {
        const bool ok
                = m_options.regServer ? registry.registerClasses() : registry.unregisterClasses();
        if (!ok)
            std::cerr << "KoServer: cannot write " << paths.classRegistry() << "\n";
        return ok ? 0 : 1;
    }
    return serve();
}

int ServerApp::initialise()
{
    const ServerPaths paths(*m_options.initFolder);
    for (const std::string &line : DataFolder(paths).create())
        std::cout << line << "\n";
    if (!ClassRegistry(paths.classRegistry()).registerClasses()) {
        std::cerr << "KoServer: cannot write " << paths.classRegistry() << "\n";
        return 1;
    }
    std::cout << "registered Ledgra.datas and Ledgra.DatasBb in " << paths.classRegistry() << "\n";
    return 0;
}

int ServerApp::serve()
{
    const ServerPaths paths(m_options.home);
    // Until the server has a window, every log entry goes to standard output as it arrives.
    static std::mutex outputMutex;
    m_log.setListener([](const std::string &entry) {
        std::lock_guard lock(outputMutex);
        std::cout << entry << "\n" << std::flush;
    });

    DataService service(paths, m_log);
    grpc::ServerBuilder builder;
    const std::string address = m_options.listenAddress + ":" + std::to_string(m_options.port);
    int boundPort = 0;
    builder.AddListeningPort(address, grpc::InsecureServerCredentials(), &boundPort);
    builder.RegisterService(&service);
    // Dead peers are found by keepalive pings, so their modules are freed.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 20000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 5000);
    builder.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    builder.SetMaxSendMessageSize(512 * 1024 * 1024);
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    if (!server || boundPort == 0) {
        std::cerr << "KoServer: cannot listen on " << address << "\n";
        return 1;
    }
    {
        std::lock_guard lock(outputMutex);
        std::cout << "KoServer serving " << paths.home() << " on " << m_options.listenAddress << ":"
                  << boundPort << std::endl;
    }

    // Stop cleanly on SIGINT/SIGTERM: a thread waits for the signal and shuts the server down.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread stopper([&] {
        int received = 0;
        sigwait(&signals, &received);
        server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    });
    server->Wait();
    stopper.join();
    return 0;
}

} // namespace ko::server
