#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ko::test {

/// A real KoServer process on a loopback port chosen by the system, serving a server folder.
/// Its standard output (the log) is collected for the test to read.
class ServerProcess
{
public:
    /// Lays out a server folder with demonstration data in `home` (KoServer --init).
    static void initFolder(const std::string &home);

    explicit ServerProcess(const std::string &home, const std::vector<std::string> &extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    bool isRunning() const;
    /// Everything the server has printed so far.
    std::string output() const;
    /// Waits until the output holds `text`; false after the timeout.
    bool waitForOutput(const std::string &text, int timeoutMs = 5000) const;
    /// Stops the server with SIGTERM and returns its exit status.
    int stop();

    static std::string serverBinary();
    static std::string kosqlBinary();

private:
    void readOutput();

    pid_t m_pid = -1;
    int m_port = 0;
    int m_outFd = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::string m_output;
};

/// Runs a program to its end and returns its exit status, standard output and error.
struct ProgramResult
{
    int status = -1;
    std::string out;
    std::string err;
};
ProgramResult runProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &input = {});

} // namespace ko::test
