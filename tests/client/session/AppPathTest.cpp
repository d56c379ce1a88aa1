/*
 * Tests how the client's home folder is chosen. An explicit home option wins over the environment
 * variable, which wins over the program's folder, and each result is a normalised path with a
 * trailing slash. DefaultAppHome is checked on its own: installed or unwritable program folders
 * fall back to a per-user folder under the XDG configuration root. TearDown clears the option and
 * both environment variables, so no case leaks into later tests.
 */
#include "client/session/AppPath.h"
#include "client/session/SysConfig.h"
#include "tests/client/QStringPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ko::client {
namespace {

class AppPathTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetAppHome({});
        qunsetenv(AppHomeVariable);
        qunsetenv("XDG_CONFIG_HOME");
    }
};

TEST_F(AppPathTest, HomeOptionBeforeEnvironmentBeforeProgramFolder)
{
    struct Case
    {
        QString option;
        QString environment;
        QString expectedHome;
    };
    const QString programFolder = QCoreApplication::applicationDirPath() + "/";
    // The second case shows a slash added to the environment's value; the last shows ".."
    // resolved, with /opt/ko/../client giving /opt/client/.
    const std::vector<Case> cases = {
            {"", "", programFolder},
            {"", "/srv/koclient", "/srv/koclient/"},
            {"/opt/ko/", "/srv/koclient", "/opt/ko/"},
            {"/opt/ko/../client", "", "/opt/client/"},
    };
    for (const Case &c : cases) {
        SetAppHome(c.option);
        if (c.environment.isEmpty())
            qunsetenv(AppHomeVariable);
        else
            qputenv(AppHomeVariable, c.environment.toUtf8());
        EXPECT_EQ(AppHome(), c.expectedHome);
        EXPECT_EQ(AppPath("SysConfig.ini"), c.expectedHome + "SysConfig.ini");
        // SysConfig's file follows the chosen home as well.
        EXPECT_EQ(SysConfig::Path(), c.expectedHome + "SysConfig.ini");
    }
}

// An installed client cannot keep its settings beside its program: they go to the user's own
// folder, while a copy laid out by hand (as in demo/) keeps them beside itself.
TEST_F(AppPathTest, InstalledProgramKeepsSettingsInTheUsersFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the per-user configuration root into a temporary folder, so nothing is created under
    // the real home.
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    const QString userHome = dir.path() + "/config/koclient/";
    ASSERT_FALSE(QFileInfo::exists(userHome));
    // UserAppHome creates the missing folder, as the next check shows.
    EXPECT_EQ(UserAppHome(), userHome);
    EXPECT_TRUE(QFileInfo(userHome).isDir());

    struct Case
    {
        QString programFolder;
        QString expectedHome;
    };
    const QString laidOut = dir.path() + "/Client";
    ASSERT_TRUE(QDir().mkpath(laidOut));
    // System folders and a missing folder fall back to the user folder; a folder laid out by hand
    // is kept, even when reached through "..", with a trailing slash.
    const std::vector<Case> cases = {
            {"/usr/bin", userHome},
            {"/usr/local/bin/", userHome},
            {"/usr/bin/../lib/koclient", userHome},
            {"/bin", userHome},
            {dir.path() + "/missing", userHome}, // a folder this user cannot write
            {laidOut, laidOut + "/"},
            {laidOut + "/../Client/", laidOut + "/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.programFolder.toStdString());
        EXPECT_EQ(DefaultAppHome(c.programFolder), c.expectedHome);
    }
}

} // namespace
} // namespace ko::client
