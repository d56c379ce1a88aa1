/*
 * Tests SysConfig, which reads and edits the SysConfig.ini file in the client folder. HostFromText
 * takes the first hostname key anywhere in the text, whatever its section. ReadPort takes the port
 * from the login section and falls back to 211. Write and CreateIfMissing change single keys and
 * keep the rest of the file. Each file-based test builds its own test::ClientHome, so the file
 * lives in a throwaway client folder.
 */
#include "client/session/SysConfig.h"
#include "tests/client/ClientHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ko::client {
namespace {

// Only raw text goes in, with no file. Keys match regardless of letter case and surrounding
// blanks, but only an exact key name counts. Lines starting with ';' are skipped, and a leading
// byte-order mark is ignored. The first match wins even when its value is empty, as the "empty
// value counts" case shows.
TEST(SysConfigTest, HostIsTheFirstHostNameLineOfTheWholeFile)
{
    struct Case
    {
        const char *name;
        QString text;
        QString expected;
    };
    const std::vector<Case> cases = {
            {"login only", "[login]\nhostname=10.1.2.3\nuser=SYS\n", "10.1.2.3"},
            {"hostname section first", "[hostname]\nhostname=PC-01\n[login]\nhostname=10.1.2.3\n",
             "PC-01"},
            {"login first", "[login]\nhostname=srv\n[hostname]\nhostname=PC-01\n", "srv"},
            {"any section", "[other]\nHOSTNAME=elsewhere\n[login]\nhostname=srv\n", "elsewhere"},
            {"letter case and blanks", "[login]\r\n  HostName  =  srv.local  \r\n", "srv.local"},
            {"no hostname line", "[login]\nztcode=001\nuser=SYS\n", ""},
            {"section name is not a key", "[hostname]\nuser=SYS\n", ""},
            {"other keys that contain the name", "[login]\nhostname2=a\nmyhostname=b\n", ""},
            {"commented line", "[login]\n;hostname=old\nhostname=new\n", "new"},
            {"empty value counts", "[login]\nhostname=\nhostname=late\n", ""},
            {"byte-order mark", QString(QChar(0xFEFF)) + "hostname=bom\n", "bom"},
            {"empty file", "", ""},
    };
    // The case name is streamed so a failure names its row.
    for (const Case &c : cases)
        EXPECT_EQ(SysConfig::HostFromText(c.text), c.expected) << c.name;
}

// A port of 65535 is accepted, while 0, 70000 and non-numeric text fall back to 211. So does a
// port outside the login section, and the section name matches regardless of letter case.
TEST(SysConfigTest, ReadsHostAndPortFromTheFileInTheClientFolder)
{
    struct Case
    {
        QString text;
        QString host;
        int port;
    };
    const std::vector<Case> cases = {
            {"[login]\nhostname=srv\nport=2110\n", "srv", 2110},
            {"[LOGIN]\nHostName=srv\nPORT=65535\n", "srv", 65535},
            {"[login]\nhostname=srv\n", "srv", 211},
            {"[login]\nport=0\n", "", 211},
            {"[login]\nport=70000\n", "", 211},
            {"[login]\nport=abc\n", "", 211},
            {"[hostname]\nport=2110\n", "", 211},
    };
    for (const Case &c : cases) {
        // A new home is made for each case, so no file from an earlier case is left behind.
        test::ClientHome home;
        home.writeSysConfig(c.text);
        EXPECT_TRUE(SysConfig::Exists());
        EXPECT_EQ(SysConfig::ReadHost(), c.host) << c.text.toStdString();
        EXPECT_EQ(SysConfig::ReadPort(), c.port) << c.text.toStdString();
    }
}

TEST(SysConfigTest, MissingFileGivesEmptyHostAndDefaultPort)
{
    test::ClientHome home;
    EXPECT_FALSE(SysConfig::Exists());
    EXPECT_EQ(SysConfig::ReadHost(), "");
    EXPECT_EQ(SysConfig::ReadPort(), 211);
}

TEST(SysConfigTest, WriteKeepsTheOtherLinesAndCreateOnlyWhenMissing)
{
    test::ClientHome home;
    // The first call creates a file holding only the given section and key. The second call
    // returns true but adds nothing, because the file already exists, so login/hostname reads
    // empty afterwards.
    EXPECT_TRUE(SysConfig::CreateIfMissing("hostname", "hostname", "PC-01"));
    EXPECT_EQ(home.sysConfigText().simplified(), "[hostname] hostname=PC-01");
    EXPECT_TRUE(SysConfig::CreateIfMissing("login", "hostname", "ignored"));
    EXPECT_EQ(SysConfig::Read("login", "hostname"), "");

    ASSERT_TRUE(SysConfig::Write("login", "hostname", "10.0.0.9"));
    // A second write that differs only in letter case replaces the same login key instead of
    // adding one. That leaves exactly two hostname lines, one per section.
    ASSERT_TRUE(SysConfig::Write("LOGIN", "HostName", "10.0.0.8"));
    EXPECT_EQ(SysConfig::Read("hostname", "hostname"), "PC-01");
    EXPECT_EQ(SysConfig::Read("login", "hostname"), "10.0.0.8");
    EXPECT_EQ(home.sysConfigText().count("hostname=", Qt::CaseInsensitive), 2);
}

TEST(SysConfigTest, WriteFailsWhenTheFileCannotBeWritten)
{
    test::ClientHome home;
    // A directory takes the file's path, so opening it for writing fails and Write must report
    // false.
    ASSERT_TRUE(QDir(home.path()).mkdir("SysConfig.ini"));
    EXPECT_FALSE(SysConfig::Write("login", "hostname", "x"));
}

} // namespace
} // namespace ko::client
