#include "client/session/AppPath.h"
#include "client/session/SysConfig.h"
#include "tests/client/QStringPrinter.h"

#include <QCoreApplication>
#include <QDir>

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
        EXPECT_EQ(SysConfig::Path(), c.expectedHome + "SysConfig.ini");
    }
}

} // namespace
} // namespace ko::client
