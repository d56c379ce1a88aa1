/*
 * Checks how link settings turn into a connection text and back, into PostgreSQL connection
 * parameters, and into and out of the Connection section of the settings file. A scrambled
 * password must read back to its clear text, and it must differ from one scramble to the next.
 * SaveLinkSettings and readLinkSettings are checked for a round trip field by field, and for the
 * file permissions they leave behind.
 */
#include "server/LinkSettings.h"
#include "shared/Error.h"
#include "shared/IniFile.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

#include <gmock/gmock.h>

#include <map>
#include <set>

using namespace ko;
using namespace ko::server;

namespace {

std::map<std::string, std::string> asMap(const db::PostgresParams &params)
{
    std::map<std::string, std::string> out;
    // A later duplicate key overwrites an earlier one, so each name keeps its last value.
    for (const auto &[k, v] : params)
        out[k] = v;
    return out;
}

TEST(LinkSettingsTest, BuildsTheConnectionTextFieldByField)
{
    struct Case
    {
        LinkSettings settings;
        const char *text;
    };
    // Fields omitted from the text: an empty password, and Auto Translate unless it is off. The
    // second case, trusted with no server and no user, carries Integrated Security=SSPI in place
    // of Data Source and User ID.
    const Case cases[] = {
            {{".", "KoData", "sa", "", false, true},
             "Provider=SQLOLEDB.1;Data Source=.;User ID=sa;Initial Catalog=KoData"},
            {{"", "KoData", "", "", true, true},
             "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=KoData"},
            {{"db1", "Acc", "u", "p w", false, false},
             "Provider=SQLOLEDB.1;Data Source=db1;User ID=u;Password=p w;Initial Catalog=Acc;"
             "Auto Translate=False"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BuildLinkString(c.settings), c.text);
        LinkSettings back;
        // Mode 0 is the one that requires Initial Catalog, which every case here has.
        ASSERT_TRUE(ParseLinkString(c.text, 0, back));
        EXPECT_EQ(back.server, c.settings.server);
        EXPECT_EQ(back.database, c.settings.database);
        EXPECT_EQ(back.user, c.settings.user);
        EXPECT_EQ(back.password, c.settings.password);
        EXPECT_EQ(back.trusted, c.settings.trusted);
    }
}

TEST(LinkSettingsTest, ParsingNeedsADatabaseOrInModeOneAServer)
{
    LinkSettings s;
    EXPECT_FALSE(ParseLinkString("", 0, s));
    // Mode 0 needs Initial Catalog and mode 1 needs Data Source: the same text fails in the first
    // mode and parses in the second, and a catalog alone fails in mode 1.
    EXPECT_FALSE(ParseLinkString("Data Source=x;User ID=u", 0, s));
    EXPECT_TRUE(ParseLinkString("Data Source=x;User ID=u", 1, s));
    EXPECT_EQ(s.user, "u");
    EXPECT_FALSE(ParseLinkString("Initial Catalog=d", 1, s));
}

TEST(LinkSettingsTest, ScrambledPasswordsDifferEachTimeAndReadBack)
{
    std::string everyByte;
    // Bytes 1 to 254; byte 0 and byte 255 are left to the separate checks below.
    for (int b = 1; b < 255; ++b)
        everyByte += char(b);
    for (const std::string &password : {std::string("secret"), everyByte}) {
        const std::string a = ScramblePassword(password, true);
        const std::string b = ScramblePassword(password, true);
        // One byte more than the password, as two uppercase hex digits each: for "secret" (6
        // bytes), 14 digits.
        EXPECT_EQ(a.size(), 2 * (password.size() + 1));
        EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(ScramblePassword(a, false), password);
        EXPECT_EQ(ScramblePassword(b, false), password);
    }
    // The seed of 256 draws repeats now and then: only many draws all alike would be wrong.
    std::set<std::string> seen;
    // Twenty scrambles of one password must not all be the same text.
    for (int i = 0; i < 20; ++i)
        seen.insert(ScramblePassword("secret", true));
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(ScramblePassword(ScramblePassword(std::string(1, char(255)), true), false),
              std::string(1, '\0'))
            << "the sum is taken modulo 255";
    EXPECT_EQ(ScramblePassword("", false), "");
    // Two pairs give back one byte, one fewer than the number of pairs, just as the scrambled
    // length above has one pair more than the password.
    EXPECT_EQ(ScramblePassword("zz41", false).size(), 1u) << "pairs that are no hex read as 0";
}

TEST(LinkSettingsTest, ReadsTheConnectionSectionAndWritesAMissingServerBack)
{
    IniFile ini;
    // A lowercase section name and key are still read; the database is taken from this section
    // even though the spelling differs.
    ini.setText("[connection]\nDatabaseName=acc\nuserid=\nTrustConnect=0\n");
    const LinkSettings s = readLinkSettings(ini);
    EXPECT_EQ(s.server, "") << "this reading goes without a server";
    // The default server "." is written back into the file even though the returned settings keep
    // the server empty.
    EXPECT_EQ(ini.read("Connection", "ServerName"), ".");
    EXPECT_EQ(s.database, "acc");
    // TrustConnect=0 is overridden here: an empty UserId is enough to make the link trusted.
    EXPECT_TRUE(s.trusted) << "no login named: the server process's own";
    EXPECT_TRUE(s.autoTranslate);

    IniFile withLogin;
    withLogin.setText("[Connection]\nServerName=h,5433\nUserId=ko\nPassword="
                      + ScramblePassword("pw;1", true) + "\nAuto Translate=0\n");
    const LinkSettings l = readLinkSettings(withLogin);
    EXPECT_EQ(l.server, "h,5433");
    // With no DatabaseName key, the database defaults to KoData.
    EXPECT_EQ(l.database, "KoData");
    EXPECT_FALSE(l.trusted);
    EXPECT_EQ(l.password, "pw;1");
    EXPECT_FALSE(l.autoTranslate);
}

TEST(LinkSettingsTest, PostgresParametersComeFromTheFieldsNeverFromOneText)
{
    LinkSettings s{"127.0.0.1,5433", "acc db", "ko", "a b'c", false, true};
    auto p = asMap(postgresParams(s));
    // The server "host,port" is split at the comma into host and port.
    EXPECT_EQ(p["host"], "127.0.0.1");
    EXPECT_EQ(p["port"], "5433");
    EXPECT_EQ(p["dbname"], "acc db");
    EXPECT_EQ(p["user"], "ko");
    EXPECT_EQ(p["password"], "a b'c");
    // A timeout is always set, so an unreachable server fails in bounded time.
    EXPECT_EQ(p["connect_timeout"], "10");

    s = LinkSettings{".", "acc", "", "", true, true};
    p = asMap(postgresParams(s));
    // A server of "." passes no host at all, rather than a host name.
    EXPECT_EQ(p.count("host"), 0u) << "this machine: its local socket";
    EXPECT_EQ(p.count("user"), 0u) << "trusted: the operating-system login";
    EXPECT_EQ(p.count("password"), 0u);

    // A backslash instance name has no PostgreSQL meaning and must be refused with an error.
    s.server = "db\\SQLEXPRESS";
    try {
        postgresParams(s);
        ADD_FAILURE() << "an instance name is refused";
    } catch (const Error &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("instance"));
    }
}

TEST(LinkSettingsTest, SavesFieldByFieldAndReadsTheSameBack)
{
    struct Case
    {
        LinkSettings settings;
        bool saved;
    };
    const Case cases[] = {
            {{"h,5433", "acc", "ko", "a;b c", false, true}, true},
            {{".", "KoData", "sa", "", false, true}, true},
            {{"h", "acc", "", "", true, true}, true},
            {{"h", "", "ko", "pw", false, true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings.user + "/" + c.settings.database);
        IniFile ini;
        ini.setText("[Connection]\nUserId=before\nPassword=" + ScramblePassword("old", true)
                    + "\n");
        const std::string untouched = ini.text();
        EXPECT_EQ(SaveLinkSettings(ini, c.settings), c.saved);
        if (!c.saved) {
            EXPECT_EQ(ini.text(), untouched);
            continue;
        }
        // Every save writes Auto Translate as 0, whatever the settings held.
        EXPECT_EQ(ini.read("Connection", "Auto Translate"), "0");
        const LinkSettings back = readLinkSettings(ini);
        EXPECT_EQ(back.server, c.settings.server);
        EXPECT_EQ(back.database, c.settings.database);
        EXPECT_FALSE(back.autoTranslate);
        EXPECT_EQ(ini.read("Connection", "TrustConnect"), c.settings.trusted ? "1" : "0");
        if (c.settings.trusted) {
            EXPECT_EQ(ini.read("Connection", "UserId"), "before") << "a trusted link keeps them";
            EXPECT_EQ(ScramblePassword(ini.read("Connection", "Password"), false), "old");
        } else {
            EXPECT_EQ(back.user, c.settings.user);
            EXPECT_EQ(back.password, c.settings.password);
            // An empty password is saved as an empty value, not as the scramble of an empty
            // string.
            EXPECT_EQ(ini.read("Connection", "Password").empty(), c.settings.password.empty());
        }
    }
}

TEST(LinkSettingsTest, TheSettingsFileIsReadableByItsOwnerOnly)
{
    test::TempDir dir;
    const std::string path = dir.path() + "KoServer.ini";
    IniFile open(path);
    open.setText("[Server]\nPort=1\n");
    ASSERT_TRUE(open.save());
    // Opened up first, so the 0600 checked below can only come from the save.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(SaveLinkSettings(path, LinkSettings{"h", "acc", "ko", "pw", false, true}));
    struct stat st
    {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    IniFile back(path);
    ASSERT_TRUE(back.load());
    // Saving link settings rewrites only the Connection section of the file.
    EXPECT_EQ(back.read("Server", "Port"), "1") << "the rest of the file stays";
    EXPECT_EQ(readLinkSettings(back).password, "pw");

    // A missing server written back on reading narrows the file too.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    back.remove("Connection", "ServerName");
    ASSERT_TRUE(back.save());
    // Loading from the path writes the missing server back to disk and narrows the file's mode to
    // 0600 while doing so.
    EXPECT_EQ(loadLinkSettings(path).server, "");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.read("Connection", "ServerName"), ".");

    // A shorter text leaves nothing of the longer one behind.
    back.removeSection("Server");
    ASSERT_TRUE(back.savePrivate());
    IniFile again(path);
    ASSERT_TRUE(again.load());
    // Read fresh from disk, the file must match the in-memory text exactly.
    EXPECT_EQ(again.text(), back.text());
    EXPECT_FALSE(again.hasSection("Server"));
}

} // namespace
