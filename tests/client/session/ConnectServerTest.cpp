/*
 * Tests ConnectServer against a real server process and against a loopback port with no listener,
 * writing SysConfig.ini into a temporary client home for each case. MessageScript captures the
 * messages the client would show, so each failure's text, caption and icon can be checked, and
 * SystemInfo's host shows what was read from the file. The TLS cases generate certificates, start
 * the server with them, and check both the parsed settings and the message for each kind of
 * refusal. Short timeouts are passed where nothing answers, to keep the tests quick.
 */
#include "client/session/ConnectServer.h"
#include "client/session/ComputerName.h"
#include "client/session/SysConfig.h"
#include "client/session/SystemInfo.h"
#include "client/widgets/MessageScript.h"
#include "tests/client/ClientHome.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificate.h"
#include "transport/RemoteConnection.h"

#include <QDir>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ko::client {
namespace {

using namespace std::chrono_literals;

const QString NotFound = "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！";

// A loopback port that nothing listens on: bound by the system, then released.
int closedPort()
{
    // Binding to port 0 makes the system pick a free port; once the socket is closed nothing
    // listens there, so a connection to it is refused at once.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Reads back the port the system picked, in network byte order, hence ntohs below.
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(ConnectServerTest, ConnectsToARealServerOnThePortOfSysConfig)
{
    test::TempDir serverHome;
    test::ServerProcess::initFolder(serverHome.path());
    test::ServerProcess server(serverHome.path());
    test::ClientHome home;
    home.writeSysConfig(QString("[login]\nhostname= 127.0.0.1 \nport=%1\n").arg(server.port()));
    MessageScript messages;
    transport::RemoteConnection connection;

    ASSERT_TRUE(ConnectServer(&connection));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(SystemInfo().Host, "127.0.0.1");
    // The module behind the connection answers.
    EXPECT_EQ(connection.invoke("GetServerDate").toText().size(), 10u);

    // Connecting again replaces the first connection.
    ASSERT_TRUE(ConnectServer(&connection));
    EXPECT_TRUE(connection.isConnected());
}

TEST(ConnectServerTest, UnreachableServerShowsTheSysConfigMessage)
{
    struct Case
    {
        const char *name;
        QString text;
        QString host;
    };
    const int port = closedPort();
    const std::vector<Case> cases = {
            {"closed port", QString("[login]\nhostname=127.0.0.1\nport=%1\n").arg(port),
             "127.0.0.1"},
            {"no hostname line", QString("[login]\nport=%1\n").arg(port), ""},
            {"blank host", QString("[login]\nhostname=  \nport=%1\n").arg(port), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClientHome home;
        home.writeSysConfig(c.text);
        MessageScript messages;
        transport::RemoteConnection connection;
        EXPECT_FALSE(ConnectServer(&connection, 300ms));
        EXPECT_FALSE(connection.isConnected());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, NotFound);
        EXPECT_EQ(messages.shown()[0].caption, "错误");
        EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
        EXPECT_EQ(SystemInfo().Host, c.host);
    }
}

TEST(ConnectServerTest, ARefusedConnectionFailsWithoutWaitingForTheTimeout)
{
    test::ClientHome home;
    home.writeSysConfig(QString("[login]\nhostname=127.0.0.1\nport=%1\n").arg(closedPort()));
    MessageScript messages;
    transport::RemoteConnection connection;
    const auto start = std::chrono::steady_clock::now();
    // The 60 s limit shows that the refusal ends the attempt, not the timer.
    EXPECT_FALSE(ConnectServer(&connection, 60s));
    // Far below the minute it may wait for an address that does not answer at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(messages.texts(), std::vector<QString>{NotFound});
}

TEST(ConnectServerTest, TlsSettingsAreReadFromTheTlsSection)
{
    struct Case
    {
        const char *name;
        QString text;
        bool enabled;
        QString trust; ///< relative to the client's folder when it does not start with "/"
        std::string serverName;
    };
    // Section and key names match in any case, values are trimmed, and both "1" and "true" enable
    // TLS.
    const std::vector<Case> cases = {
            {"no section", "[login]\nhostname=h\n", false, "", ""},
            {"enabled with a trust file beside the client",
             "[TLS]\nEnabled = 1 \ntrust= koserver.crt\n", true, "koserver.crt", ""},
            {"true and a name", "[tls]\nenabled=true\nservername=office\n", true, "", "office"},
            {"absolute trust file, off", "[tls]\nenabled=0\ntrust=/etc/ko/ca.pem\n", false,
             "/etc/ko/ca.pem", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClientHome home;
        home.writeSysConfig(c.text);
        const transport::TlsSettings tls = ReadTlsSettings();
        EXPECT_EQ(tls.enabled, c.enabled);
        // Builds the expected trust path the same way: kept as written when empty or absolute,
        // otherwise joined to the client home, then cleaned.
        const QString trust = c.trust.isEmpty() || c.trust.startsWith('/')
                                      ? c.trust
                                      : QDir(home.path()).filePath(c.trust);
        EXPECT_EQ(QString::fromStdString(tls.trustFile), QDir::cleanPath(trust));
        EXPECT_EQ(tls.serverName, c.serverName);
    }
}

TEST(ConnectServerTest, ATlsServerIsReachedWithTheTlsSectionAndRefusalsSayWhatToChange)
{
    test::TempDir dir;
    const auto certificate = test::TestCertificate::make(dir.path() + "server", {"127.0.0.1"});
    const auto stranger = test::TestCertificate::make(dir.path() + "other", {"127.0.0.1"});
    test::ServerProcess::initFolder(dir.path() + "home");
    test::ServerProcess server(dir.path() + "home", {"--tls-cert", certificate.certificate,
                                                     "--tls-key", certificate.key});
    const QString login = QString("[login]\nhostname=127.0.0.1\nport=%1\n").arg(server.port());
    struct Case
    {
        const char *name;
        QString tls;
        QString message; ///< empty: connects
    };
    const std::vector<Case> cases = {
            {"trusting the server's certificate beside the client",
             "[tls]\nenabled=1\ntrust=koserver.crt\n", ""},
            {"without the section", "",
             "服务器只接受加密连接(TLS)，请在SysConfig.ini中加入[tls]节并设置enabled=1和服务器的"
             "证书文件trust！"},
            {"trusting another certificate",
             "[tls]\nenabled=1\ntrust=" + QString::fromStdString(stranger.certificate) + "\n",
             "服务器的证书不被信任，请检查SysConfig.ini的[tls]节中的证书文件trust和servername！"},
            {"a trust file that is not there", "[tls]\nenabled=1\ntrust=missing.crt\n",
             "无法读取SysConfig.ini的[tls]节中指定的证书文件："},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClientHome home;
        home.writeSysConfig(login + c.tls);
        // The server's certificate is copied beside the client in every case, so only the section
        // decides whether it is used.
        QFile::copy(QString::fromStdString(certificate.certificate),
                    QDir(home.path()).filePath("koserver.crt"));
        MessageScript messages;
        transport::RemoteConnection connection;
        const bool connected = ConnectServer(&connection, 10s);
        EXPECT_EQ(connected, c.message.isEmpty());
        EXPECT_EQ(connection.isConnected(), connected);
        if (connected) {
            EXPECT_TRUE(messages.shown().empty());
            EXPECT_EQ(connection.invoke("GetServerDate").toText().size(), 10u);
            continue;
        }
        ASSERT_EQ(messages.shown().size(), 1u);
        // Compares only the beginning, so text that follows it, such as whatever comes after the
        // missing-file message's colon, does not matter.
        EXPECT_TRUE(messages.shown()[0].text.startsWith(c.message))
                << messages.shown()[0].text.toStdString();
        EXPECT_EQ(messages.shown()[0].caption, "错误");
    }
}

TEST(ConnectServerTest, MissingSysConfigIsCreatedWithThisComputersName)
{
    test::ClientHome home;
    MessageScript messages;
    transport::RemoteConnection connection;
    const bool connected = ConnectServer(&connection, 300ms);
    // simplified() folds the new file's line breaks into single spaces before the comparison.
    EXPECT_EQ(home.sysConfigText().simplified(), "[hostname] hostname=" + ComputerNameText());
    EXPECT_EQ(SystemInfo().Host, ComputerNameText());
    // Port 211 on this computer may or may not have a server; either way the answer is told.
    EXPECT_EQ(connected, messages.shown().empty());
    EXPECT_EQ(connected, connection.isConnected());
}

TEST(ConnectServerTest, NoConnectionAnswersFalseWithoutAMessage)
{
    test::ClientHome home;
    MessageScript messages;
    // A null connection answers false before any message is shown or any SysConfig file is
    // created.
    EXPECT_FALSE(ConnectServer(nullptr));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(SysConfig::Exists());
}

} // namespace
} // namespace ko::client
