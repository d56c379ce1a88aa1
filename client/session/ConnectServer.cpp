#include "client/session/ConnectServer.h"

#include "client/session/ComputerName.h"
#include "client/session/SysConfig.h"
#include "client/session/SystemInfo.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/WaitCursor.h"
#include "shared/Error.h"
#include "transport/RemoteConnection.h"

namespace ko::client {

namespace {

void showConnectError(const QString &text)
{
    ShowMessageBox(text, QStringLiteral("错误"), MessageIcon::Error);
}

// Throws when the server cannot be reached. An empty host would otherwise let the transport
// fall back to this machine, which is not the server the user configured.
void connectTo(transport::RemoteConnection &connection, const QString &host,
               std::chrono::milliseconds timeout)
{
    WaitCursor busy;
    connection.disconnect();
    if (host.isEmpty())
        throw Error("No server host in " + SysConfig::Path().toStdString());
    connection.connect(host.toStdString(), SysConfig::ReadPort(),
                       transport::RemoteConnection::DatasClass, timeout);
}

} // namespace

bool ConnectServer(transport::RemoteConnection *connection, std::chrono::milliseconds timeout)
{
    if (connection == nullptr)
        return false;
    if (!SysConfig::Exists()) {
        SysConfig::CreateIfMissing(QStringLiteral("hostname"), QStringLiteral("hostname"),
                                   ComputerNameText());
    }
    const QString host = SysConfig::ReadHost();
    SystemInfo().Host = host;
    try {
        connectTo(*connection, host, timeout);
    } catch (const std::exception &) {
        showConnectError(QStringLiteral(
                "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！"));
        return false;
    }
    if (!connection->isConnected()) {
        connection->disconnect();
        showConnectError(QStringLiteral("连接服务器错误！"));
        return false;
    }
    return true;
}

} // namespace ko::client
