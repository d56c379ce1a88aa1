/*
 * Converts between the Connection section of the settings file and LinkSettings, builds link
 * texts, scrambles the stored password and turns settings into libpq parameters.
 * ConnectWithSettings ties these together: it loads and opens the stored settings and, when that
 * throws, asks the operator, saves what the dialog confirms and opens that. File reads and writes
 * share one mutex, and questions to the operator are taken one at a time under another.
 */
#include "server/LinkSettings.h"

#include "db/Database.h"
#include "db/DbCursor.h"
#include "db/PostgresEngine.h"
#include "server/LinkOperator.h"
#include "shared/Error.h"
#include "shared/IniFile.h"
#include "shared/schema/SchemaCatalog.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <random>

namespace ko::server {

namespace {

constexpr const char *section = "Connection";
// The scrambler's key: fixed, the same for writing and reading.
constexpr std::string_view scramblerKey = "kqz";

// Returns the text between the first "key=" and the next ';' or the end; for "Data Source=db;User
// ID=sa" and "User ID" that is "sa". A missing key gives an empty string.
std::string valueOf(const std::string &text, const std::string &key)
{
    const auto at = text.find(key + "=");
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size() + 1;
    const auto end = text.find(';', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool isTrue(const std::string &text, bool fallback)
{
    if (text.empty())
        return fallback;
    // Any other non-empty text, such as "0" or "yes", reads as false; "-1" counts as true.
    return text == "1" || text == "-1" || text == "true" || text == "True" || text == "TRUE";
}

int hexValue(char hi, char lo)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int h = digit(hi), l = digit(lo);
    // Both digits must be hex, in either case; "Af" gives 175, and a pair holding any other
    // character gives 0.
    return h < 0 || l < 0 ? 0 : h * 16 + l;
}

std::string hexPair(int v)
{
    char buf[3];
    // Only the low byte is printed, as two upper-case digits, so 255 gives "FF"; the buffer holds
    // those two and the terminator.
    std::snprintf(buf, sizeof buf, "%02X", v & 0xff);
    return buf;
}

/// Writes to KoServer.ini never interleave.
std::mutex &settingsFileMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

std::string BuildLinkString(const LinkSettings &s)
{
    std::string out = "Provider=SQLOLEDB.1;";
    if (!s.server.empty())
        out += "Data Source=" + s.server + ";";
    if (s.trusted) {
        out += "Integrated Security=SSPI;";
    } else {
        out += "User ID=" + s.user + ";";
        if (!s.password.empty())
            out += "Password=" + s.password + ";";
    }
    out += "Initial Catalog=" + s.database + ";";
    if (!s.autoTranslate)
        out += "Auto Translate=False";
    // Drops the ';' the last part added; when Auto Translate is written there is none. Server
    // "db,5432", user "sa", no password and database "KoData" give "Provider=SQLOLEDB.1;Data
    // Source=db,5432;User ID=sa;Initial Catalog=KoData".
    if (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

bool ParseLinkString(const std::string &text, int mode, LinkSettings &out)
{
    if (text.empty())
        return false;
    out.server = valueOf(text, "Data Source");
    out.user = valueOf(text, "User ID");
    out.password = valueOf(text, "Password");
    // Mode 1 stops here, leaving database and trusted in out as they were.
    if (mode == 1)
        return !out.server.empty();
    out.database = valueOf(text, "Initial Catalog");
    out.trusted = valueOf(text, "Integrated Security") == "SSPI";
    return !out.database.empty();
}

std::string ScramblePassword(const std::string &text, bool scramble)
{
    std::string out;
    std::size_t k = 0;
    auto nextKey = [&k] { return int(static_cast<unsigned char>(scramblerKey[k++ % 3])); };
    if (scramble) {
        std::random_device device;
        // A random seed byte starts the chain, so the same password scrambles to different text on
        // each save; the output has two hex digits for the seed and two per byte, eight for a
        // three-byte password.
        int p = int(std::uniform_int_distribution<int>(0, 255)(device));
        out = hexPair(p);
        for (unsigned char b : text) {
            // Each byte is added to the previous output byte (the seed for the first), taken
            // modulo 255 and xored with the next key byte, the key repeating every three bytes;
            // that output becomes the next chain value.
            const int c = ((int(b) + p) % 255) ^ nextKey();
            out += hexPair(c);
            p = c;
        }
        return out;
    }
    if (text.empty())
        return out;
    int p = hexValue(text[0], text.size() > 1 ? text[1] : '0');
    if (text.size() <= 2) // the seed alone: one byte, from an empty pair read as 0
        return std::string(1, char((nextKey() - p + 255) % 255));
    for (std::size_t i = 2; i < text.size(); i += 2) {
        const int c = hexValue(text[i], i + 1 < text.size() ? text[i + 1] : '0');
        const int t = c ^ nextKey();
        // Reverses the scramble: xor with the same key byte, then subtract the chain value modulo
        // 255, adding 255 when the difference is negative.
        out += char(t >= p ? t - p : t - p + 255);
        p = c;
    }
    return out;
}

LinkSettings readLinkSettings(IniFile &ini)
{
    LinkSettings s;
    s.server = ini.read(section, "ServerName");
    // Only the file text changes; s.server stays empty, and postgresParams reads an empty server
    // like ".".
    if (s.server.empty())
        ini.write(section, "ServerName", ".");
    s.database = ini.read(section, "DatabaseName", "KoData");
    s.trusted = isTrue(ini.read(section, "TrustConnect"), false);
    if (!s.trusted) {
        s.user = ini.read(section, "UserId");
        const std::string scrambled = ini.read(section, "Password");
        if (!scrambled.empty())
            s.password = ScramblePassword(scrambled, false);
    }
    s.autoTranslate = isTrue(ini.read(section, "Auto Translate"), true);
    // An empty user name also makes the link trusted; a trusted link never reads UserId or
    // Password.
    s.trusted = s.trusted || s.user.empty();
    return s;
}

LinkSettings loadLinkSettings(const std::string &iniPath)
{
    std::lock_guard lock(settingsFileMutex());
    IniFile ini(iniPath);
    ini.load();
    const std::string before = ini.text();
    LinkSettings settings = readLinkSettings(ini);
    // The file is written only when reading changed it, that is when the "." server was filled in.
    if (ini.text() != before && !ini.savePrivate())
        throw Error("Cannot write " + iniPath);
    return settings;
}

bool SaveLinkSettings(IniFile &ini, const LinkSettings &s, std::string_view section)
{
    if (s.database.empty())
        return false;
    ini.write(section, "ServerName", s.server);
    ini.write(section, "DatabaseName", s.database);
    ini.write(section, "TrustConnect", s.trusted ? "1" : "0");
    // The dialog's texts never carry the flag, so what it saves always reads as off.
    ini.write(section, "Auto Translate", "0");
    if (s.trusted)
        return true;
    ini.write(section, "UserId", s.user);
    // An empty password is stored as empty, not scrambled, because scrambling nothing still yields
    // a seed pair that readLinkSettings would decode.
    ini.write(section, "Password", s.password.empty() ? "" : ScramblePassword(s.password, true));
    return true;
}

bool SaveLinkSettings(const std::string &iniPath, const LinkSettings &settings)
{
    std::lock_guard lock(settingsFileMutex());
    IniFile ini(iniPath);
    ini.load();
    // With no database named the file is not rewritten, and false is returned.
    return SaveLinkSettings(ini, settings) && ini.savePrivate();
}

namespace {

/// Asks the operator; the settings confirmed, saved and opened, or none.
std::optional<LinkSettings> askOperator(const std::string &iniPath,
                                        const std::function<void(const LinkSettings &)> &open,
                                        std::string *failure, LinkOperator &linkOperator)
{
    // Two modules failing together would otherwise stack their questions on one screen.
    static std::mutex oneAtATime;
    // Held across the question and the dialog; a second caller waits here and is then asked
    // itself.
    std::lock_guard lock(oneAtATime);
    if (!linkOperator.askToConfigure())
        return std::nullopt;
    std::optional<LinkSettings> settings = linkOperator.configureLink(iniPath, "KoData");
    if (!settings)
        return std::nullopt;
    // A save failure throws into the catch of ConnectWithSettings. Once saved, the settings stay
    // saved even if open below throws.
    if (!SaveLinkSettings(iniPath, *settings))
        throw Error("Cannot write " + iniPath);
    linkOperator.tellConfigured();
    if (failure)
        failure->clear();
    open(*settings);
    return settings;
}

} // namespace

std::string ConnectWithSettings(const std::string &iniPath,
                                const std::function<void(const LinkSettings &)> &open,
                                std::string *failure, LinkOperator *linkOperator)
{
    std::string reason;
    try {
        const LinkSettings settings = loadLinkSettings(iniPath);
        open(settings);
        return BuildLinkString(settings);
    } catch (const std::exception &e) {
        reason = e.what();
    }
    // With no operator the answer is No, and failure reports why the stored settings could not be
    // opened; an operator who declines also leaves that first reason in place.
    try {
        if (linkOperator) {
            if (auto settings = askOperator(iniPath, open, &reason, *linkOperator))
                return BuildLinkString(*settings);
        }
    } catch (const std::exception &e) {
        reason = e.what();
    }
    if (failure)
        *failure = reason.empty() ? "The operator did not configure the link" : reason;
    return {};
}

void testLink(const LinkSettings &settings)
{
    db::PostgresEngine engine(postgresParams(settings));
    // open throws with the server's reason; on success the engine is dropped at the end of the
    // scope.
    engine.open();
}

std::vector<std::string> linkDatabases(const LinkSettings &settings)
{
    LinkSettings maintenance = settings;
    // Connects to the postgres database, so the list comes out even when the chosen database does
    // not exist.
    maintenance.database = "postgres";
    db::Database db(std::make_unique<db::PostgresEngine>(postgresParams(maintenance)),
                    jet::Dialect::Postgres, schema::SchemaCatalog::instance());
    auto cursor = db.query("SELECT datname FROM pg_database WHERE datallowconn AND NOT "
                           "datistemplate AND has_database_privilege(datname, 'CONNECT') "
                           "ORDER BY datname",
                           {}, db::SqlForm::Native);
    std::vector<std::string> names;
    std::vector<db::Row> rows;
    // fetch hands back up to 100 rows at a time; rows still in the vector when it returns false
    // are taken after the loop.
    while (cursor->fetch(100, rows)) {
        for (const db::Row &row : rows)
            names.push_back(row.at(0).toText());
        rows.clear();
    }
    for (const db::Row &row : rows)
        names.push_back(row.at(0).toText());
    return names;
}

db::PostgresParams postgresParams(const LinkSettings &s)
{
    db::PostgresParams p;
    std::string host = s.server, port;
    if (host.find('\\') != std::string::npos)
        throw Error("The database server '" + s.server
                    + "' names an instance; a PostgreSQL server is named by its host and "
                      "port, as in 127.0.0.1,5432");
    if (const auto comma = host.find(','); comma != std::string::npos) {
        port = host.substr(comma + 1);
        host.resize(comma);
    }
    // "." and no name at all mean this machine: its local socket, where the operating-system
    // login of the server process is accepted.
    if (!host.empty() && host != ".")
        p.emplace_back("host", host);
    if (!port.empty())
        p.emplace_back("port", port);
    p.emplace_back("dbname", s.database);
    // A trusted link sends no user or password, so libpq falls back to its own defaults.
    if (!s.trusted) {
        p.emplace_back("user", s.user);
        p.emplace_back("password", s.password);
    }
    p.emplace_back("connect_timeout", "10");
    p.emplace_back("client_encoding", "UTF8");
    p.emplace_back("application_name", "KoServer");
    return p;
}

} // namespace ko::server
