#pragma once

#include "db/PostgresConnection.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ko {
class IniFile;
}

namespace ko::server {

class LinkOperator;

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
/// Reads section `Connection` of the settings file at `iniPath` and writes a missing server
/// back, one writer of the file at a time.
LinkSettings loadLinkSettings(const std::string &iniPath);
/// Writes the settings into `section` field by field (never through a connection text, so that
/// a password holding ";" or blanks stays whole); `Auto Translate` is written as "0", and a
/// trusted link leaves user and password as they were. Nothing is written and false returned
/// when no database is named.
bool SaveLinkSettings(IniFile &ini, const LinkSettings &settings,
                      std::string_view section = "Connection");
/// Loads the settings file at `iniPath`, saves the settings into section `Connection` and
/// writes the file back readable by its owner only (it holds a reversible password).
bool SaveLinkSettings(const std::string &iniPath, const LinkSettings &settings);

/// Opens the account database with the settings of `iniPath` through `open` (which throws on
/// failure). When that fails, `linkOperator` (none: the answer is No) is asked whether to
/// configure the link; settings confirmed in its dialog are saved and opened. Returns the
/// connection text in use, or empty with the reason in `failure`. One question at a time.
std::string ConnectWithSettings(const std::string &iniPath,
                                const std::function<void(const LinkSettings &)> &open,
                                std::string *failure, LinkOperator *linkOperator);

/// Opens and closes a connection with the settings; throws ko::Error with the server's reason.
void testLink(const LinkSettings &settings);
/// The databases of the settings' server that a login may connect to, by name.
std::vector<std::string> linkDatabases(const LinkSettings &settings);

/// The libpq keyword/value parameters of the settings; throws ko::Error for a server text that
/// names no PostgreSQL server (an instance name after a backslash).
db::PostgresParams postgresParams(const LinkSettings &settings);

} // namespace ko::server
