#include "server/SingleServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ko::server {

namespace {

std::vector<pid_t> readPids(int fd)
{
    std::string text;
    char buf[512];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, std::size_t(n));
    std::vector<pid_t> pids;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        char *end = nullptr;
        const long pid = std::strtol(line.c_str(), &end, 10);
        if (pid > 0 && end != line.c_str() && *end == '\0')
            pids.push_back(pid_t(pid));
    }
    return pids;
}

void writePids(int fd, const std::vector<pid_t> &pids)
{
    std::string text;
    for (pid_t pid : pids)
        text += std::to_string(pid) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size()))
        return; // a lost record only means the next server will not end this one
}

/// The state letter of /proc/<pid>/stat; '\0' when there is no such process.
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')'); // the program name in brackets may hold anything
    return close == std::string::npos || close + 2 >= text.size() ? '\0' : text[close + 2];
}

/// A zombie has ended, even while its parent has not collected it yet.
bool processAlive(pid_t pid)
{
    const char state = processState(pid);
    return kill(pid, 0) == 0 && state != 'Z' && state != 'X' && state != '\0';
}

std::string programName(const std::string &path)
{
    std::string name = std::filesystem::path(path).filename().string();
    // A program file replaced by a newer build is shown with this suffix.
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.ends_with(deleted))
        name.resize(name.size() - deleted.size());
    return name;
}

bool lockBriefly(int fd)
{
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

bool ownedByUs(const struct stat &st)
{
    return st.st_uid == getuid();
}

} // namespace

SingleServer::SingleServer(Settings settings)
    : m_settings(std::move(settings))
{}

SingleServer::~SingleServer()
{
    release();
}

std::string SingleServer::defaultPidFile()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime && std::filesystem::is_directory(runtime, ec))
        return std::string(runtime) + "/KoServer.pid";
    return "/tmp/KoServer-" + std::to_string(getuid()) + ".pid";
}

std::string SingleServer::ownExecutable()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

bool SingleServer::isServerProcess(pid_t pid, const std::string &name)
{
    struct stat st;
    const std::string proc = "/proc/" + std::to_string(pid);
    if (pid <= 0 || !processAlive(pid) || stat(proc.c_str(), &st) != 0 || !ownedByUs(st))
        return false;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink(proc + "/exe", ec);
    return !ec && !name.empty() && programName(exe.string()) == name;
}

bool SingleServer::isExempt() const
{
    const auto folder
            = std::filesystem::path(m_settings.executable).lexically_normal().parent_path();
    for (const std::string &exempt : m_settings.exemptFolders)
        if (folder == std::filesystem::path(exempt).lexically_normal())
            return true;
    return false;
}

int SingleServer::openPidFile(std::vector<std::string> &notes) const
{
    const std::string &path = m_settings.pidFile;
    // No symbolic links, and only a file of this user: in a shared folder such as /tmp another
    // user could otherwise plant a list of processes for this server to end.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ownedByUs(st))
        return fd;
    if (fd >= 0)
        close(fd);
    notes.push_back("KoServer: cannot use the PID file " + path
                    + "; other running servers are left alone");
    return -1;
}

bool SingleServer::terminate(pid_t pid) const
{
    using namespace std::chrono_literals;
    const auto waitFor = [pid](std::chrono::milliseconds limit) {
        for (auto waited = 0ms; waited < limit && processAlive(pid); waited += 20ms)
            std::this_thread::sleep_for(20ms);
        return !processAlive(pid);
    };
    kill(pid, SIGTERM);
    if (waitFor(m_settings.grace))
        return true;
    kill(pid, SIGKILL);
    return waitFor(2000ms);
}

std::vector<std::string> SingleServer::claim()
{
    std::vector<std::string> notes;
    const int fd = openPidFile(notes);
    if (fd < 0)
        return notes;
    flock(fd, LOCK_EX); // two servers starting together take turns
    const std::string name = programName(m_settings.executable);
    std::vector<pid_t> running{m_settings.self};
    for (pid_t pid : readPids(fd)) {
        if (pid == m_settings.self || !isServerProcess(pid, name))
            continue; // an old entry, or a PID that now belongs to something else
        if (isExempt() || !terminate(pid))
            running.push_back(pid);
        else
            notes.push_back("KoServer: ended the server running as process " + std::to_string(pid));
    }
    writePids(fd, running);
    m_recorded = true;
    close(fd); // closing releases the lock
    return notes;
}

void SingleServer::release()
{
    if (!m_recorded)
        return;
    m_recorded = false;
    std::vector<std::string> notes;
    const int fd = openPidFile(notes);
    if (fd < 0)
        return;
    // A server starting now holds the lock while it waits for this one to end, and rewrites the
    // list itself: waiting for it here would only make it wait out the grace period.
    if (!lockBriefly(fd)) {
        close(fd);
        return;
    }
    std::vector<pid_t> pids = readPids(fd);
    std::erase(pids, m_settings.self);
    // The file stays (emptied): removing it could lose the record of a server that opened it
    // just before and is waiting for the lock.
    writePids(fd, pids);
    close(fd);
}

} // namespace ko::server
