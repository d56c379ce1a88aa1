/*
 * Builds every server file path by joining strings onto a home folder normalised to end in '/'. It
 * also strips that folder from texts sent to clients.
 */
#include "server/ServerPaths.h"

namespace ko::server {

ServerPaths::ServerPaths(std::string home)
    : m_home(std::move(home))
{
    // With "/srv/ko" as home, accountDatabase("001") gives "/srv/ko/data/001/KoData.mdb".
    if (m_home.empty())
        m_home = "./";
    if (m_home.back() != '/')
        m_home += '/';
}

std::string ServerPaths::dataFolder() const
{
    return m_home + "data/";
}

std::string ServerPaths::systemDatabase() const
{
    return dataFolder() + "KoSys.mdb";
}

std::string ServerPaths::templateDatabase() const
{
    return dataFolder() + "KoData.mdb";
}

std::string ServerPaths::accountDatabase(const std::string &accountNo) const
{
    return dataFolder() + accountNo + "/KoData.mdb";
}

std::string ServerPaths::settingsFile() const
{
    return m_home + "KoServer.ini";
}

std::string ServerPaths::classRegistry() const
{
    return m_home + "KoServer.classes";
}

std::string ServerPaths::backupFolder() const
{
    return m_home + "Setupbackup/";
}

std::string ServerPaths::relativeText(std::string text) const
{
    // The default "./" is left in place, because erasing it would also cut into texts such as
    // "../x".
    if (m_home == "./")
        return text;
    for (auto at = text.find(m_home); at != std::string::npos; at = text.find(m_home, at))
        text.erase(at, m_home.size());
    return text;
}

bool ServerPaths::isSafeAccountNo(const std::string &accountNo)
{
    // Rejects ".", ".." and any separator, so "../x" or "a/b" cannot point outside data/.
    if (accountNo.empty() || accountNo == "." || accountNo == "..")
        return false;
    for (char c : accountNo)
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    return true;
}

} // namespace ko::server
