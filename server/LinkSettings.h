#pragma once

#include "db/PostgresConnection.h"

#include <string>

namespace ko {
class IniFile;
}

namespace ko::server {

/// The account database on a database server, as KoServer.ini's section `Connection` names it.
struct LinkSettings
{
    std::string server; ///< "." this machine, "host", "host,port"
    std::string database = "KoData";
    std::string user;
    std::string password;
    bool trusted = false; ///< the server process's own login instead of user and password
    bool autoTranslate = true;
};

/// The connection text of the settings ("Data Source=…;Initial Catalog=…"), as stored and shown.
std::string BuildLinkString(const LinkSettings &settings);
/// Reads a connection text: mode 0 the whole of it (succeeds when it names a database), mode 1
/// the server and login only (succeeds when it names a server).
bool ParseLinkString(const std::string &text, int mode, LinkSettings &out);
/// The keyed, chained byte scramble that keeps the password out of plain sight in the file.
std::string ScramblePassword(const std::string &text, bool scramble);

/// Reads section `Connection`; a missing or empty `ServerName` is written back as "." (the
/// caller saves the file) while this reading keeps it empty.
LinkSettings readLinkSettings(IniFile &ini);
/// The libpq keyword/value parameters of the settings; throws ko::Error for a server text that
/// names no PostgreSQL server (an instance name after a backslash).
db::PostgresParams postgresParams(const LinkSettings &settings);

} // namespace ko::server
