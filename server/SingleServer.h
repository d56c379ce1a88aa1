#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace ko::server {

/// The rule that one server runs per user: a per-user PID file lists the running servers, and
/// a newly started server ends every server listed there before it records itself. A server
/// installed in a system program folder ends no other server.
class SingleServer
{
public:
    struct Settings
    {
        std::string pidFile = defaultPidFile();
        std::string executable = ownExecutable();
        std::vector<std::string> exemptFolders = {"/usr/bin", "/usr/sbin"};
        pid_t self = getpid();
        /// How long a server asked to stop may take before it is killed.
        std::chrono::milliseconds grace{5000};
    };

    explicit SingleServer(Settings settings);
    /// Takes this server off the list.
    ~SingleServer();
    SingleServer(const SingleServer &) = delete;
    SingleServer &operator=(const SingleServer &) = delete;

    /// Ends the other listed servers (unless exempt) and records this one. Returns lines for
    /// the server log: each server ended, or why the PID file was not used.
    std::vector<std::string> claim();
    bool isExempt() const;

    /// $XDG_RUNTIME_DIR/KoServer.pid, else /tmp/KoServer-<uid>.pid.
    static std::string defaultPidFile();
    static std::string ownExecutable();
    /// Whether `pid` is a live process of this user whose program file is named `programName`.
    /// A PID read from an old file may since belong to any process: only a server is ended.
    static bool isServerProcess(pid_t pid, const std::string &programName);

private:
    int openPidFile(std::vector<std::string> &notes) const;
    bool terminate(pid_t pid) const;
    void release();

    Settings m_settings;
    bool m_recorded = false;
};

} // namespace ko::server
