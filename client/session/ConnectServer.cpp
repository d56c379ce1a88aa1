/*
 * Connects the client's server connection from SysConfig.ini: it creates the file with this
 * computer's name when missing, reads the host, port and [tls] settings, and connects with a
 * timeout. Failures inside connectTo arrive as exceptions; ConnectServer catches them, shows a
 * message chosen by the kind of failure and answers false, so callers only test the result. TLS
 * disagreements get a message saying which setting to change.
 */
#include "client/session/ConnectServer.h"

#include "client/session/AppPath.h"
#include "client/session/ComputerName.h"
#include "client/session/SysConfig.h"
#include "client/session/SystemInfo.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/WaitCursor.h"
#include "shared/Error.h"
#include "transport/RemoteConnection.h"
#include "transport/TlsError.h"

#include <QDir>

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
    // Checked after the old link is dropped, so a missing host leaves the connection disconnected.
    if (host.isEmpty())
        throw Error("No server host in " + SysConfig::Path().toStdString());
    connection.setTls(ReadTlsSettings());
    connection.connect(host.toStdString(), SysConfig::ReadPort(),
                       transport::RemoteConnection::DatasClass, timeout);
}

// What the user must change when client and server do not agree on TLS.
QString tlsMessage(const transport::TlsError &e)
{
    using Reason = transport::TlsError::Reason;
    // CertificateRefused, and any value not listed, falls through to the untrusted-certificate
    // message below.
    switch (e.reason()) {
    case Reason::TrustFileUnusable:
        return QStringLiteral("无法读取SysConfig.ini的[tls]节中指定的证书文件：")
               + QString::fromStdString(e.what());
    case Reason::ServerRequiresTls:
        return QStringLiteral("服务器只接受加密连接(TLS)，请在SysConfig.ini中加入[tls]节并设置"
                              "enabled=1和服务器的证书文件trust！");
    case Reason::ServerWithoutTls:
        return QStringLiteral("服务器没有启用加密连接(TLS)，请检查SysConfig.ini的[tls]节！");
    case Reason::CertificateRefused:
        break;
    }
    return QStringLiteral("服务器的证书不被信任，请检查SysConfig.ini的[tls]节中的证书文件trust"
                          "和servername！\n")
           + QString::fromStdString(e.what());
}

} // namespace

transport::TlsSettings ReadTlsSettings()
{
    const QString section = QStringLiteral("tls");
    transport::TlsSettings tls;
    const QString enabled = SysConfig::Read(section, QStringLiteral("enabled")).trimmed();
    // Only "1", "true" or "yes" in any case, after trimming, enable TLS; an empty or other value
    // leaves it off.
    tls.enabled = enabled == u"1" || enabled.compare(u"true", Qt::CaseInsensitive) == 0
                  || enabled.compare(u"yes", Qt::CaseInsensitive) == 0;
    const QString trust = SysConfig::Read(section, QStringLiteral("trust")).trimmed();
    if (!trust.isEmpty())
        tls.trustFile = QDir::cleanPath(QDir(AppHome()).absoluteFilePath(trust)).toStdString();
    tls.serverName = SysConfig::Read(section, QStringLiteral("servername")).trimmed().toStdString();
    return tls;
}

bool ConnectServer(transport::RemoteConnection *connection, std::chrono::milliseconds timeout)
{
    // No connection: false without a message.
    if (connection == nullptr)
        return false;
    if (!SysConfig::Exists()) {
        SysConfig::CreateIfMissing(QStringLiteral("hostname"), QStringLiteral("hostname"),
                                   ComputerNameText());
    }
    const QString host = SysConfig::ReadHost();
    // Recorded before the attempt, so it holds the configured host even when connecting fails.
    SystemInfo().Host = host;
    try {
        connectTo(*connection, host, timeout);
    } catch (const transport::TlsError &e) {
        showConnectError(tlsMessage(e));
        return false;
    } catch (const std::exception &) {
        showConnectError(QStringLiteral(
                "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！"));
        return false;
    }
    // A connect that returned without throwing is still checked; when the link is not up it is
    // dropped and reported with its own message.
    if (!connection->isConnected()) {
        connection->disconnect();
        showConnectError(QStringLiteral("连接服务器错误！"));
        return false;
    }
    return true;
}

} // namespace ko::client
