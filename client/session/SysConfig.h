#pragma once

#include <QString>

namespace ko::client {

/// The client's settings file SysConfig.ini in the client's folder (AppPath).
/// Sections and keys: login/hostname, login/ztcode, login/user, login/showaudit,
/// hostname/hostname, login/port (the server's port, 211 when absent) and login/databasetype
/// (the kind of account database the client asks for).
class SysConfig
{
public:
    static constexpr const char *FileName = "SysConfig.ini";
    static constexpr int DefaultPort = 211;

    static QString Path();
    static bool Exists();

    /// The host by the client's reading rule: the value of the first line of the whole text
    /// whose name part (before "=") is "HostName" in any letter case, whatever section it
    /// stands in; empty when there is none. Blanks around name and value do not count.
    static QString HostFromText(const QString &text);
    /// The host read by that rule from the file; empty when the file cannot be read.
    static QString ReadHost();
    /// login/port when it is a port number, else DefaultPort.
    static int ReadPort();
    /// login/databasetype when it is a whole number, else 0: the account set's own database
    /// file. Any other kind asks for the account database on the server's database server, so
    /// that an installation moves its clients over with one line.
    static int ReadDatabaseType();

    static QString Read(const QString &section, const QString &key);
    /// Writes one value, keeping the rest of the file; false when the file cannot be written.
    static bool Write(const QString &section, const QString &key, const QString &value);
    /// Creates the file with one value when it does not exist; false when that fails.
    static bool CreateIfMissing(const QString &section, const QString &key, const QString &value);
};

} // namespace ko::client
