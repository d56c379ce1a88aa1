/*
 * Tests the path and quoting helpers behind account folders and updates. ServerDataFolder maps a
 * client home to the server's data folder, IsSafeAccountNo and AccountFolder decide which account
 * numbers may name a folder, RemoveAccountFolder must delete only such a folder, and ShellQuoted
 * must produce text that the shell passes through unchanged.
 */
#include "client/session/ZTInstallLayout.h"
#include "client/session/ZTUpdateScript.h"
#include "tests/client/QStringPrinter.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace ko;
using namespace ko::client;

namespace {

TEST(ZTInstallLayoutTest, ClientBesideOrInsideTheServerFolderReachesOneDataFolder)
{
    struct Case
    {
        QString clientHome, dataFolder;
    };
    // A client folder beside Server and the Server folder itself both lead to Server/data/; the
    // trailing slash is optional, ".." is resolved and spaces are kept; "/" yields an empty
    // result.
    const Case cases[] = {
            {"/opt/ko/Client/", "/opt/ko/Server/data/"},
            {"/opt/ko/Client", "/opt/ko/Server/data/"},
            {"/opt/ko/Server/", "/opt/ko/Server/data/"},
            {"/opt/ko/a b/Client/../Client/", "/opt/ko/a b/Server/data/"},
            {"/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clientHome.toStdString());
        EXPECT_EQ(ServerDataFolder(c.clientHome), c.dataFolder);
    }
}

TEST(ZTInstallLayoutTest, OnlyPlainAccountNumbersNameAFolder)
{
    struct Case
    {
        QString accountNo;
        bool safe;
    };
    // Letters, digits, "-", "_" and non-ASCII letters pass; empty, dot names, either slash, a
    // leading space and 51 characters fail.
    const Case cases[] = {
            {"001", true},
            {"abc-2_X", true},
            {"帐套1", true},
            {"", false},
            {"..", false},
            {"../x", false},
            {"a/b", false},
            {"a\\b", false},
            {".", false},
            {" 001", false},
            {QString(51, u'1'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.accountNo.toStdString());
        EXPECT_EQ(IsSafeAccountNo(c.accountNo), c.safe);
        // AccountFolder is empty exactly when the number is unsafe, so callers can test the path
        // instead of the number.
        EXPECT_EQ(AccountFolder("/opt/ko/Client/", c.accountNo).isEmpty(), !c.safe);
    }
    EXPECT_EQ(AccountFolder("/opt/ko/Client/", "007"), "/opt/ko/Server/data/007");
}

TEST(ZTInstallLayoutTest, RemovingAnUnsafeNumberLeavesTheDataFolderAlone)
{
    test::TempDir root;
    const QString home = QString::fromStdString(root.path()) + "Client/";
    const QString data = QString::fromStdString(root.path()) + "Server/data/";
    QDir().mkpath(home);
    QDir().mkpath(data + "001");
    for (const QString &f : {data + "KoSys.mdb", data + "001/KoData.mdb"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // None of these numbers may remove anything: the two files checked next must still exist.
    for (const QString &no : {QString(), QString(".."), QString("../Server/data"), QString(".")})
        RemoveAccountFolder(home, no);
    EXPECT_TRUE(QFile::exists(data + "KoSys.mdb"));
    EXPECT_TRUE(QFile::exists(data + "001/KoData.mdb"));
    // A plain number removes only its own folder; the system database beside it stays.
    RemoveAccountFolder(home, "001");
    EXPECT_FALSE(QDir(data + "001").exists());
    EXPECT_TRUE(QFile::exists(data + "KoSys.mdb"));
}

TEST(ZTUpdateScriptTest, QuotedPathsSurviveTheShell)
{
    struct Case
    {
        QString text;
    };
    // Covers spaces, a single quote, command substitution, double quotes and backticks.
    const Case cases[] = {{"plain"}, {"a b"}, {"it's"}, {"$(touch x)"}, {"\"q\" `x`"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QProcess sh;
        // printf %s prints its argument unchanged, so the output equals the input only if the
        // quoting stopped every expansion and word split.
        sh.start("/bin/sh", {"-c", "printf %s " + ShellQuoted(c.text)});
        ASSERT_TRUE(sh.waitForFinished(5000));
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), c.text);
    }
}

} // namespace
