/*
 * Runs real KoServer processes to check the single-server rule. A server started with --single
 * records its PID, one per line, in the given PID file and ends any live server listed there; when
 * stopped, it leaves the file empty. Lines naming unrelated or ended processes, or holding no
 * number, are ignored. A program file lying in /usr/bin or /usr/sbin itself is exempt and ends no
 * one, while a subfolder there is not. The setup switches --unregserver, --regserver and --init
 * leave a running server alone. Each test gets its own temporary home folder and PID file.
 */
#include "server/SingleServer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using ko::server::SingleServer;
using ko::test::ServerProcess;

namespace {

class SingleServerTest : public ::testing::Test
{
protected:
    // Every test starts from a freshly initialised home folder.
    void SetUp() override { ServerProcess::initFolder(home); }

    /// A server that follows the rule, with the PID file of this test.
    std::unique_ptr<ServerProcess> startServer()
    {
        // Each test has its own PID file, so servers of other tests are never listed in it.
        return std::make_unique<ServerProcess>(
                home, std::vector<std::string>{"--single", "--pid-file", pidFile});
    }

    std::string pidFileText() const
    {
        std::ifstream in(pidFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Overwrites the file, so a test can plant stale or malformed lines before a server starts.
    void writePidFile(const std::string &text) const { std::ofstream(pidFile) << text; }

    // Polls every 20 ms until the process ends or the limit passes. The final isRunning check
    // decides, so an exit right at the deadline still counts.
    static bool endsWithin(const ServerProcess &server, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (server.isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !server.isRunning();
    }

    /// The server answers a client.
    static bool serves(const ServerProcess &server)
    {
        // Runs the kosql client against the server's port with a query on Act_KOSys; exit status 0
        // means the server answered.
        return ko::test::runProgram(ServerProcess::kosqlBinary(),
                                    {"--port", std::to_string(server.port()), "--system", "-c",
                                     "select count(*) from Act_KOSys"})
                       .status
               == 0;
    }

    ko::test::TempDir dir;
    const std::string home = dir.path() + "home";
    const std::string pidFile = dir.path() + "KoServer.pid";
};

TEST_F(SingleServerTest, SecondServerEndsTheFirstAndKeepsServing)
{
    auto first = startServer();
    // One line per listed PID, each ending in a newline.
    EXPECT_EQ(pidFileText(), std::to_string(first->pid()) + "\n");
    auto second = startServer();
    // The first is asked to stop, so it ends well within the grace period.
    EXPECT_TRUE(endsWithin(*first, std::chrono::seconds(3)));
    EXPECT_TRUE(second->isRunning());
    EXPECT_TRUE(serves(*second));
    EXPECT_EQ(pidFileText(), std::to_string(second->pid()) + "\n");
    EXPECT_TRUE(second->waitForOutput("ended the server running as process "
                                      + std::to_string(first->pid())));

    EXPECT_EQ(second->stop(), 0);
    // Empty text, which a removed file would also give.
    EXPECT_EQ(pidFileText(), ""); // a stopped server takes itself off the list
}

TEST_F(SingleServerTest, StalePidFileEndsNothing)
{
    // A process of another program, and a process that has ended, stand in the file.
    const pid_t unrelated = fork();
    // This child execs sleep 30: a live process that is no server. The _exit only runs if exec
    // fails.
    if (unrelated == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char *>(nullptr));
        _exit(127);
    }
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    // Reaping the second child frees its PID, so that PID names a process that no longer exists.
    waitpid(ended, nullptr, 0);

    // Three cases: a live unrelated PID next to an ended one, text that is no number, and the
    // test's own PID, which is not a server.
    for (const std::string &text :
         {std::to_string(unrelated) + "\n" + std::to_string(ended),
          std::string("not a process id\n"), std::to_string(getpid()) + "\n"}) {
        SCOPED_TRACE(text);
        writePidFile(text);
        auto server = startServer();
        EXPECT_TRUE(serves(*server));
        // Signal 0 only checks existence: the unrelated sleep must survive every server start.
        EXPECT_EQ(kill(unrelated, 0), 0);
        // Stale lines are dropped, and only the new server remains listed.
        EXPECT_EQ(pidFileText(), std::to_string(server->pid()) + "\n");
    }
    kill(unrelated, SIGKILL);
    waitpid(unrelated, nullptr, 0);
}

TEST_F(SingleServerTest, ServerInASystemProgramFolderEndsNoOtherServer)
{
    struct Case
    {
        std::string executable;
        bool endsRunning;
    };
    // /usr/bin/../bin resolves to /usr/bin and so is exempt. /usr/bin/ko and the build's own
    // binary are not exempt.
    const Case cases[] = {
            {"/usr/bin/KoServer", false},          {"/usr/sbin/KoServer", false},
            {"/usr/bin/../bin/KoServer", false},   {"/usr/bin/ko/KoServer", true},
            {ServerProcess::serverBinary(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executable);
        auto running = startServer();
        // The rule runs inside the test process, so the claiming process is this test's PID.
        SingleServer::Settings settings;
        settings.pidFile = pidFile;
        settings.executable = c.executable; // where this server's program file would lie
        SingleServer rule(settings);
        EXPECT_EQ(rule.isExempt(), !c.endsRunning);
        rule.claim(); // returns once the servers it ends have ended
        EXPECT_EQ(running->isRunning(), !c.endsRunning);
        // Both are listed while both run, so a later server ends both.
        const std::string self = std::to_string(getpid()) + "\n";
        // The claiming process is written first. When it is exempt, the running server's line
        // follows it.
        EXPECT_EQ(pidFileText(),
                  c.endsRunning ? self : self + std::to_string(running->pid()) + "\n");
    }
}

TEST_F(SingleServerTest, SetupSwitchesLeaveTheRunningServerAlone)
{
    auto running = startServer();
    // None of these commands passes --single.
    const std::vector<std::vector<std::string>> commands = {
            {"--home", home, "--unregserver"},
            {"--home", home, "--regserver"}, // registered again, so that clients are served
            {"--init", dir.path() + "other"},
    };
    for (const auto &args : commands) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(ko::test::runProgram(ServerProcess::serverBinary(), args).status, 0);
        EXPECT_TRUE(running->isRunning());
    }
    EXPECT_TRUE(serves(*running));
}

TEST(SingleServerProcessTest, OnlyALiveServerOfThisUserCounts)
{
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char *>(nullptr));
        _exit(127);
    }
    // A fixed wait, so the process name read is sleep and not the forked test binary.
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // until the exec is done
    // The name is matched after the exec, so "sleep" is accepted and "KoServer" is refused.
    EXPECT_TRUE(SingleServer::isServerProcess(child, "sleep"));
    EXPECT_FALSE(SingleServer::isServerProcess(child, "KoServer"));
    kill(child, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After SIGKILL the child stays a zombie until waitpid, yet it already counts as not running.
    EXPECT_FALSE(SingleServer::isServerProcess(child, "sleep")); // a zombie has ended
    waitpid(child, nullptr, 0);
}

} // namespace
