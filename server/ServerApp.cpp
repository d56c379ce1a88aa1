/*
 * Runs the KoServer command line: help, creating a data folder or PostgreSQL account, registering
 * or unregistering classes, or serving. Serving builds the TLS credentials, optionally claims the
 * single-server place, starts a gRPC server for the data service and logs its bound port. It then
 * waits for the desktop front end to return or, without one, for the signal waiter, before
 * shutting the server down and returning the status.
 */
#include "server/ServerApp.h"

#include "server/ClassRegistry.h"
#include "server/DataService.h"
#include "server/ServerPaths.h"
#include "server/ServerTls.h"
#include "server/SignalWaiter.h"
#include "server/SingleServer.h"
#include "server/init/DataFolder.h"
#include "server/init/PostgresAccount.h"

#include <grpcpp/grpcpp.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>

namespace ko::server {

namespace {

std::unique_ptr<grpc::Server> startServer(DataService &service, const std::string &address,
                                          const ServerTls &tls, int &boundPort)
{
    grpc::ServerBuilder builder;
    // gRPC stores the port it actually bound in boundPort, which stays 0 when binding fails; a
    // requested port of 0 lets the system choose one.
    builder.AddListeningPort(address, tls.credentials(), &boundPort);
    builder.RegisterService(&service);
    // Dead peers are found by keepalive pings, so their modules are freed.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 20000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 5000);
    // Messages up to 512 MiB each way.
    builder.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    builder.SetMaxSendMessageSize(512 * 1024 * 1024);
    return builder.BuildAndStart();
}

} // namespace

ServerApp::ServerApp(ServerOptions options)
    : m_options(std::move(options))
{
    if (m_options.home.empty())
        m_options.home = executableFolder();
}

std::string ServerApp::executableFolder()
{
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running program; when it cannot be read, the current
    // folder is used. Either way the folder ends with '/'.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : exe.parent_path().string() + "/";
}

void ServerApp::printLine(const std::string &line)
{
    // One lock for all callers, so lines printed from module threads never interleave.
    static std::mutex outputMutex;
    std::lock_guard lock(outputMutex);
    std::cout << line << "\n" << std::flush;
}

int ServerApp::run(const FrontEnd &desktop)
{
    // Options are checked in this order, and the first one set decides what runs.
    if (m_options.help) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    if (m_options.initFolder)
        return initialise();
    if (m_options.initPostgresFolder)
        return initialisePostgres();
    const ServerPaths paths(m_options.home);
    ClassRegistry registry(paths.classRegistry());
    if (m_options.regServer || m_options.unregServer) {
        const bool ok
                = m_options.regServer ? registry.registerClasses() : registry.unregisterClasses();
        if (!ok)
            std::cerr << "KoServer: cannot write " << paths.classRegistry() << "\n";
        // Exit status 0 on success, 1 when the registry file cannot be written.
        return ok ? 0 : 1;
    }
    return serve(desktop);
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

int ServerApp::initialisePostgres()
{
    const ServerPaths paths(*m_options.initPostgresFolder);
    try {
        for (const std::string &line : PostgresAccount(paths).create())
            std::cout << line << "\n";
    } catch (const std::exception &e) {
        std::cerr << "KoServer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int ServerApp::serve(const FrontEnd &desktop)
{
    // A wrong certificate or key is found before another server is ended for this one.
    const ServerTls tls(m_options.tlsCertificate, m_options.tlsKey);
    // Log entries go to standard output until a window takes them over.
    m_log.setListener(&ServerApp::printLine);
    // The SingleServer, when claimed, lives until serve returns.
    std::optional<SingleServer> single;
    if (m_options.single) {
        SingleServer::Settings settings;
        if (!m_options.pidFile.empty())
            settings.pidFile = m_options.pidFile;
        // Before listening: the server it replaces may hold the same port.
        for (const std::string &note : single.emplace(settings).claim())
            m_log.append(note);
    }

    const ServerPaths paths(m_options.home);
    DataService service(paths, m_log, m_options.busyTimeoutMs);
    const std::string address = m_options.listenAddress + ":" + std::to_string(m_options.port);
    int boundPort = 0;
    const std::unique_ptr<grpc::Server> server = startServer(service, address, tls, boundPort);
    // A null server or an unbound port ends serve with status 1 before the serving line is
    // printed.
    if (!server || boundPort == 0) {
        std::cerr << "KoServer: cannot listen on " << address << "\n";
        return 1;
    }
    printLine("KoServer serving " + paths.home() + " on " + m_options.listenAddress + ":"
              + std::to_string(boundPort) + (tls.enabled() ? " (TLS)" : ""));
    if (!tls.warning().empty())
        m_log.append(tls.warning());

    // Calls still running get two seconds to finish; after that gRPC cancels them.
    const auto shutdown = [&server] {
        // Ends every client's stream, and with it its data service module.
        server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    };
    int status = 0;
    if (desktop) {
        // The desktop front end runs in this thread and its return value becomes the exit status;
        // only then is the server shut down and waited for.
        status = desktop(m_log);
        shutdown();
        server->Wait();
    } else {
        // Without a desktop the waiter is handed shutdown; Wait returns once Shutdown has run, and
        // the status stays 0.
        const SignalWaiter waiter(shutdown);
        server->Wait();
    }
    // Clears whichever listener is set, standard output or the window's, before returning.
    m_log.setListener(nullptr);
    return status;
}

} // namespace ko::server
