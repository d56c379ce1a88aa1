/*
 * Builds and removes the installation layout that ZTTestBase declares, and gives tests access to
 * the system database through their own connection m_check, separate from the client's data
 * module. SetUp starts the server before it writes SysConfig.ini because the file carries the
 * server's port, and it resets the global session state so that nothing leaks between tests.
 */
#include "tests/client/zt/ZTTestBase.h"

#include "client/session/AppPath.h"
#include "client/session/NetCardInfo.h"
#include "client/session/SysConfig.h"
#include "client/session/SystemInfo.h"

#include <QDir>
#include <QFile>

namespace ko::test {

void ZTTestBase::SetUp()
{
    QDir().mkpath(root() + "Server");
    QDir().mkpath(clientHome());
    // The server folder is prepared before the process starts in it.
    ServerProcess::initFolder(m_root.path() + "Server");
    m_server = std::make_unique<ServerProcess>(m_root.path() + "Server");
    m_check = std::make_unique<transport::RemoteConnection>();
    m_check->connect("127.0.0.1", m_server->port());
    // The client resolves SysConfig.ini and its other files under this home.
    client::SetAppHome(clientHome());
    client::NetCardInfo() = client::TNetCardInfo{};
    client::SystemInfo() = client::TSystemInfo{};
    writeSysConfig();
    m_data = std::make_unique<client::TData>();
    // As after start-up; the selection dialog connects anew when it is made.
    m_data->cn().connect("127.0.0.1", m_server->port());
}

void ZTTestBase::TearDown()
{
    // Reverse order: the data module and the check connection are dropped before the server stops.
    m_data.reset();
    client::SetAppHome(QString());
    client::NetCardInfo() = client::TNetCardInfo{};
    m_check.reset();
    m_server.reset();
}

void ZTTestBase::execSystem(const std::string &text, const std::vector<Value> &params) const
{
    m_check->execute("pAccountTemp", text, params);
}

std::vector<std::string> ZTTestBase::systemRows(const std::string &text) const
{
    std::vector<std::string> rows;
    for (const auto &row : m_check->fetchAll("pAccountTemp", &text).rows) {
        std::string line;
        for (const Value &v : row)
            line += (line.empty() ? "" : "|") + v.toText();
        rows.push_back(line);
    }
    return rows;
}

void ZTTestBase::writeSysConfig(const QString &extra) const
{
    QFile file(clientHome() + "SysConfig.ini");
    // Truncate makes each call replace the whole file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // extra is appended verbatim after the port line, so each key in it needs its own trailing
    // newline, as in "ztcode=002\n".
    file.write(QString("[login]\nhostname=127.0.0.1\nport=%1\n%2")
                       .arg(m_server->port())
                       .arg(extra)
                       .toUtf8());
}

QString ZTTestBase::sysConfigValue(const QString &key) const
{
    return client::SysConfig::Read("login", key);
}

} // namespace ko::test
