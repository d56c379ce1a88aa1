/*
 * Gives each client test its own temporary client folder. Construction points the client's AppPath
 * at that folder and clears the NetCardInfo and SystemInfo session records; destruction undoes
 * both. Tests then write or read SysConfig.ini in that folder through the helpers below.
 */
#include "tests/client/ClientHome.h"

#include "client/session/AppPath.h"
#include "client/session/NetCardInfo.h"
#include "client/session/SystemInfo.h"

#include <QFile>

namespace ko::test {

namespace {

void resetSession()
{
    client::NetCardInfo() = client::TNetCardInfo{};
    client::SystemInfo() = client::TSystemInfo{};
}

} // namespace

ClientHome::ClientHome()
{
    // m_dir is constructed before this body runs, so path() already names an existing folder here.
    client::SetAppHome(path());
    resetSession();
}

ClientHome::~ClientHome()
{
    // The destructor body runs before m_dir is destroyed, so AppPath stops pointing at the folder
    // before the folder goes away.
    client::SetAppHome(QString());
    resetSession();
}

QString ClientHome::path() const
{
    return QString::fromStdString(m_dir.path());
}

QString ClientHome::sysConfigPath() const
{
    return path() + "SysConfig.ini";
}

void ClientHome::writeSysConfig(const QString &text) const
{
    QFile file(sysConfigPath());
    // If the file cannot be opened for writing, nothing is written and no error is reported.
    // Truncate replaces any earlier contents.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QString ClientHome::sysConfigText() const
{
    QFile file(sysConfigPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace ko::test
