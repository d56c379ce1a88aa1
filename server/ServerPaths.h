#pragma once

#include <string>

namespace ko::server {

/// Where the server keeps its files: the server folder holds data/ and the settings.
class ServerPaths
{
public:
    explicit ServerPaths(std::string home);

    const std::string &home() const { return m_home; }
    std::string dataFolder() const;
    std::string systemDatabase() const;
    std::string templateDatabase() const;
    std::string accountDatabase(const std::string &accountNo) const;
    std::string settingsFile() const;  ///< KoServer.ini
    std::string classRegistry() const; ///< the registered module classes
    std::string backupFolder() const;

    /// A text for clients with every file of the server named relative to the server folder:
    /// where the server keeps its files is no client's business.
    std::string relativeText(std::string text) const;

    /// An account number names a folder below data/: it must not leave it.
    static bool isSafeAccountNo(const std::string &accountNo);

private:
    std::string m_home; // ends with a separator
};

} // namespace ko::server
