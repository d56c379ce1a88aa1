#include "tests/support/ServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace ko::test {

namespace {

// The pointers point into `program` and `args`, so both must outlive the returned vector and the
// execv call. execv takes non-const char pointers, hence the casts, and the final null ends the
// list.
std::vector<char *> argvOf(const std::string &program, const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

std::string ServerProcess::serverBinary()
{
    return KO_SERVER_BINARY;
}

std::string ServerProcess::kosqlBinary()
{
    return KO_KOSQL_BINARY;
}

void ServerProcess::initFolder(const std::string &home)
{
    const ProgramResult r = runProgram(serverBinary(), {"--init", home});
    if (r.status != 0)
        throw std::runtime_error("KoServer --init failed: " + r.err + r.out);
}

ServerProcess::ServerProcess(const std::string &home, const std::vector<std::string> &extraArgs)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    // Port 0 lets the system choose a free port, which the server's log then names.
    std::vector<std::string> args
            = {"--home", home, "--port", "0", "--listen", "127.0.0.1", "--headless", "--no-single"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // Kept in a named local so argv's first pointer stays valid until execv.
    const std::string program = serverBinary();
    auto argv = argvOf(program, args);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; 127 is the status a shell reports for a program that
        // could not be run.
        _exit(127);
    }
    // The parent closes its copy of the write end so the reader sees end of file once the server's
    // output closes.
    close(pipeFds[1]);
    m_outFd = pipeFds[0];
    m_reader = std::thread([this] { readOutput(); });
    if (!waitForOutput(" on 127.0.0.1:", 10000)) {
        stop();
        throw std::runtime_error("KoServer did not start: " + output());
    }
    const std::string out = output();
    const std::string marker = " on 127.0.0.1:";
    m_port = std::atoi(out.c_str() + out.find(marker) + marker.size());
}

ServerProcess::~ServerProcess()
{
    stop();
}

void ServerProcess::readOutput()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = read(m_outFd, buf, sizeof buf);
        if (n <= 0)
            break;
        std::lock_guard lock(m_mutex);
        m_output.append(buf, std::size_t(n));
    }
}

bool ServerProcess::isRunning() const
{
    // waitpid with WNOHANG returns 0 while the child still runs.
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

std::string ServerProcess::output() const
{
    std::lock_guard lock(m_mutex);
    return m_output;
}

bool ServerProcess::waitForOutput(const std::string &text, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (output().find(text) != std::string::npos)
            return true;
        if (!isRunning())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look catches text printed just before the process ended or the deadline passed.
    return output().find(text) != std::string::npos;
}

int ServerProcess::stop()
{
    int status = -1;
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Up to 500 rounds of 10 ms, about five seconds, for the server to exit after SIGTERM.
        for (int i = 0; i < 500 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (kill(m_pid, 0) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    // Joined only after the child is gone, since read() in the reader returns only at end of file
    // or on error.
    if (m_reader.joinable())
        m_reader.join();
    if (m_outFd >= 0) {
        close(m_outFd);
        m_outFd = -1;
    }
    // -1 when the child ended by a signal, or when there was no child left to stop.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramResult runProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &input)
{
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe failed");
    auto argv = argvOf(program, args);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // After the dup2 calls every original pipe end is closed in the child, so only the parent
        // holds the other ends and sees end of file when the child exits.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        // The program may have ended before reading; its status tells.
    }
    // Closing the write end tells the program its input is over.
    close(in[1]);
    ProgramResult r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    // Both streams are drained in one poll loop, so a program that fills one pipe never stalls
    // while the other is being read. The loop ends when both streams have closed, or when poll
    // fails or sees nothing for 30 seconds.
    while (open > 0 && poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            // A hang-up with no data left gives a read of 0. That stream is closed and marked with
            // a negative fd, which poll ignores from then on.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, std::size_t(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 127 means execv failed; -1 means the program did not exit normally.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace ko::test
