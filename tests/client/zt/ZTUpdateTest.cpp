/*
 * Tests the update path: publishing a program with kosql's \publish command, NewerVersionOffered
 * deciding whether to offer it, TfrmDownLoad::Download fetching and verifying it, and the
 * selection dialog driving a full upgrade. SetUp points the global UpdateFiles at files under the
 * temporary root and creates the publisher's key pair, whose public half the client verifies with,
 * plus an unrelated pair; TearDown restores the saved UpdateFiles. The published programs are
 * shell scripts, so a completed upgrade shows when the new program runs and writes a "started"
 * file.
 */
#include "client/session/DownLoadUnit.h"
#include "client/session/NetCardInfo.h"
#include "client/session/ZTLogin.h"
#include "client/session/ZTUpdateScript.h"
#include "client/session/ZTVersion.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "shared/signing/UpdateSignature.h"
#include "tests/client/zt/ZTTestBase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>

using namespace ko;
using namespace ko::client;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so comparisons against expected content simply
    // fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    // Made executable because the published scripts later run as the client program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

/// Makes an Ed25519 key pair with the tool an office uses; the public half goes to `publicFile`.
void makeKeyPair(const QString &privateFile, const QString &publicFile)
{
    // The first run generates the private key; the second derives its public key in PEM.
    for (const QStringList &args :
         {QStringList{"genpkey", "-algorithm", "ed25519", "-out", privateFile},
          QStringList{"pkey", "-in", privateFile, "-pubout", "-out", publicFile}}) {
        QProcess openssl;
        openssl.start("openssl", args);
        ASSERT_TRUE(openssl.waitForFinished(10000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }
}

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms while processing events; the last call re-evaluates done after the
    // timeout.
    while (!done() && t.elapsed() < ms)
        QTest::qWait(50);
    return done();
}

class ZTUpdateTest : public test::ZTTestBase
{
protected:
    void SetUp() override
    {
        ZTTestBase::SetUp();
        m_saved = UpdateFiles();
        // waitPid starts at 0 here; the upgrade test sets it to a live process.
        UpdateFiles() = {clientHome() + "KoClient",
                         root() + "downloaded",
                         clientHome() + "update.sh",
                         0,
                         0.1,
                         clientHome() + PublisherKeyFileName};
        makeKeyPair(signKey(), UpdateFiles().publicKeyFile);
        // The other pair signs with a key the client does not know.
        makeKeyPair(root() + "other-key.pem", root() + "other.pem");
    }
    QString signKey() const { return root() + "publisher-key.pem"; }
    void TearDown() override
    {
        UpdateFiles() = m_saved;
        ZTTestBase::TearDown();
    }

    /// Publishes `file` with the administrators' command, signed with the publisher's key unless
    /// `signing` says otherwise; true when kosql succeeded.
    bool publish(const QString &file, const QString &version, const QString &olds,
                 QStringList signing = {})
    {
        // By default the file is signed with the publisher's key; callers pass {"--unsigned"} or
        // another key to override.
        if (signing.isEmpty())
            signing = {"--sign-key", signKey()};
        std::vector<std::string> args{"--port", std::to_string(m_server->port())};
        for (const QString &a : signing)
            args.push_back(a.toStdString());
        args.push_back("-c");
        // One \publish command with the file, its version and the version it is offered to.
        args.push_back(("\\publish " + file + " " + version + " " + olds).toStdString());
        const auto r = test::runProgram(test::ServerProcess::kosqlBinary(), args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0;
    }

    TUpdateFiles m_saved;
};

TEST_F(ZTUpdateTest, OnlyAStoredNewerVersionIsOffered)
{
    struct Case
    {
        QString published, forVersion;
        bool offered;
    };
    // Only an offer made for the running ProductVersion, with a version above it, is offered.
    const Case cases[] = {
            {"V1.0.1", ProductVersion, true}, {"V2.0", ProductVersion, true},
            {"V1.0.1", "V0.9", false}, // an offer for another version
            {"V1.0.0", "V0.9", false}, // the same version
            {"V0.9", "V0.8", false},   // an older one
    };
    writeFile(root() + "p", "#!/bin/sh\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.published.toStdString() + " for " + c.forVersion.toStdString());
        // Cleared so only this case's offer is stored.
        execSystem("delete from VersionInfor");
        ASSERT_TRUE(publish(root() + "p", c.published, c.forVersion));
        EXPECT_EQ(NewerVersionOffered(m_data->dataSet("AccountTemp"), ProductKey, ProductVersion),
                  c.offered);
    }
    // Versions compare as text: V10 sorts below V9, so a V9 client is not offered V10.
    execSystem("insert into VersionInfor(sName,sFileName,sVersion) values('kocrmV9.0',"
               "'KoClient.exe','V10.0')");
    // Under text comparison "V10.0" is not above "V9.0", so nothing is offered.
    EXPECT_FALSE(NewerVersionOffered(m_data->dataSet("AccountTemp"), ProductKey, "V9.0"));
    EXPECT_FALSE(NewerVersionOffered(m_data->dataSet("AccountTemp"), "it's", "V1'"))
            << "quotes in the texts stay inside the literals";
}

TEST_F(ZTUpdateTest, DownloadFetchesTheStoredFileChunkByChunk)
{
    struct Case
    {
        int size, progressMax;
    };
    // The bar steps once per fetched chunk of the stored file: the program and its signature.
    constexpr int trailer = int(UpdateSignature::SignatureSize + UpdateSignature::FooterSize);
    // The stored size is size plus trailer, read in chunks of 61440 bytes: 61440 minus trailer
    // fills exactly one chunk, one byte more needs two, and 3*61440+7 plus trailer needs four.
    const Case cases[] = {{100, 1}, {61440 - trailer, 1}, {61441 - trailer, 2}, {3 * 61440 + 7, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray content(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            content[i] = char(i * 7 % 251);
        writeFile(root() + "big", content);
        ASSERT_TRUE(publish(root() + "big", "V1.0.1", ProductVersion));
        QProgressBar bar;
        TfrmDownLoad::Download(m_data->dataSet("AccountTemp"), root() + "out",
                               UpdateFiles().publicKeyFile, &bar);
        // The output equals the content only if the signature and footer were stripped.
        EXPECT_EQ(readFile(root() + "out"), content) << "written without its signature";
        EXPECT_EQ(bar.maximum(), c.progressMax);
        EXPECT_EQ(bar.value(), c.progressMax);
    }
}

TEST_F(ZTUpdateTest, NothingStoredFailsTheDownloadAndNoScriptRuns)
{
    execSystem("delete from VersionInfor");
    // The offer row has no stored file, so clicking Upgrade must fail the download with one
    // message, start no update and write no script.
    execSystem("insert into VersionInfor(sName,sFileName,sVersion) values('kocrmV1.0.0',"
               "'KoClient.exe','V1.0.1')");
    MessageScript messages;
    ModalFormScript script([](QDialog &f) {
        if (f.objectName() == "frmDownLoad")
            QTest::mouseClick(f.findChild<QPushButton *>("btnUpgrade"), Qt::LeftButton);
        else
            QTest::mouseClick(f.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    });
    TfrmZTLogin choose;
    EXPECT_TRUE(ExecModalForm(choose));
    EXPECT_FALSE(choose.UpdateStarted());
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_FALSE(QFile::exists(UpdateFiles().scriptFile));
}

TEST_F(ZTUpdateTest, UpgradeReplacesTheProgramOnceTheOldClientHasEnded)
{
    struct Case
    {
        const char *button;
        bool updated;
    };
    // Cancel leaves everything as it was; Upgrade writes a script that replaces the program and
    // starts it.
    const Case cases[] = {{"btnCancel", false}, {"btnUpgrade", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // The old build and a newer one that leaves a mark when it starts.
        writeFile(UpdateFiles().programFile, "#!/bin/sh\necho old\n");
        const QByteArray newer = "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n";
        writeFile(root() + "newer", newer);
        ASSERT_TRUE(publish(root() + "newer", "V1.0.1", ProductVersion));
        // The ending client: a process that lives a little longer.
        qint64 ending = 0;
        ASSERT_TRUE(QProcess::startDetached("/bin/sh", {"-c", "sleep 1"}, {}, &ending));
        // The process lives about a second, so the update script has to wait for it before
        // replacing the program.
        UpdateFiles().waitPid = ending;

        ModalFormScript script([&](QDialog &f) {
            if (f.objectName() == "frmDownLoad")
                QTest::mouseClick(f.findChild<QPushButton *>(c.button), Qt::LeftButton);
            else
                QTest::mouseClick(f.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        });
        MessageScript messages;
        TfrmZTLogin choose;
        EXPECT_TRUE(ExecModalForm(choose));
        // The download dialog appears after OK, and the choice of set still completes whichever
        // button is pressed.
        EXPECT_EQ(script.shown(), (std::vector<QString>{"frmZTLogin", "frmDownLoad"}));
        EXPECT_EQ(choose.UpdateStarted(), c.updated);
        EXPECT_EQ(NetCardInfo().CurrentAccountNo, "001") << "OK goes on after the check";
        EXPECT_TRUE(messages.shown().empty());
        if (!c.updated) {
            EXPECT_FALSE(QFile::exists(UpdateFiles().scriptFile));
            continue;
        }
        // Checked right after the dialog returns, while the process at waitPid is still running.
        EXPECT_EQ(readFile(UpdateFiles().programFile), "#!/bin/sh\necho old\n")
                << "the old program stays while its client runs";
        // The new program writes "started" into its own folder, Client/, which proves it was
        // launched from programFile.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(clientHome() + "started"); }));
        EXPECT_EQ(readFile(UpdateFiles().programFile), newer);
        // After the upgrade the script and the downloaded file are both gone.
        EXPECT_TRUE(waitFor([&] { return !QFile::exists(UpdateFiles().scriptFile); }));
        EXPECT_FALSE(QFile::exists(UpdateFiles().downloadedFile));
    }
}

TEST_F(ZTUpdateTest, AnOfferItsPublisherDidNotSignIsRefusedAndTheProgramStays)
{
    const QByteArray program = "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n";
    writeFile(root() + "newer", program);
    // The signed program with one byte of the program changed after signing.
    std::string tampered = UpdateSignature::sign(program.toStdString(), signKey().toStdString());
    // Changing one byte after signing breaks the signature; it is published with --unsigned so
    // that the stored file holds only this altered signature.
    tampered[3] = 'X';
    writeFile(root() + "tampered", QByteArray::fromStdString(tampered));
    struct Case
    {
        const char *name;
        QString file;
        QStringList signing;
        bool removeKey;
        QString message;
    };
    // An unsigned file, altered content, an unknown signing key and a missing public key file are
    // each refused with their own message plus the shared text checked below.
    const Case cases[] = {
            {"unsigned", "newer", {"--unsigned"}, false, "没有发布者的签名"},
            {"tampered", "tampered", {"--unsigned"}, false, "签名不符"},
            {"wrong key", "newer", {"--sign-key", root() + "other-key.pem"}, false, "签名不符"},
            {"no public key", "newer", {}, true, "找不到发布者的公钥文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(UpdateFiles().programFile, "#!/bin/sh\necho old\n");
        ASSERT_TRUE(publish(root() + c.file, "V1.0.1", ProductVersion, c.signing));
        // Saved so that the case which removes the key can restore it at the end of its iteration.
        const QByteArray key = readFile(UpdateFiles().publicKeyFile);
        if (c.removeKey)
            QFile::remove(UpdateFiles().publicKeyFile);
        ModalFormScript script([](QDialog &f) {
            if (f.objectName() == "frmDownLoad")
                QTest::mouseClick(f.findChild<QPushButton *>("btnUpgrade"), Qt::LeftButton);
            else
                QTest::mouseClick(f.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        });
        MessageScript messages;
        TfrmZTLogin choose;
        EXPECT_TRUE(ExecModalForm(choose));
        EXPECT_FALSE(choose.UpdateStarted());
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_TRUE(messages.texts()[0].contains(c.message)) << messages.texts()[0].toStdString();
        EXPECT_TRUE(messages.texts()[0].contains("继续使用当前程序"));
        EXPECT_FALSE(QFile::exists(UpdateFiles().scriptFile));
        // After a failed verification, neither the script nor the downloaded file is on disk, and
        // the program is unchanged.
        EXPECT_FALSE(QFile::exists(UpdateFiles().downloadedFile)) << "nothing unsigned on disk";
        EXPECT_EQ(readFile(UpdateFiles().programFile), "#!/bin/sh\necho old\n");
        if (c.removeKey)
            writeFile(UpdateFiles().publicKeyFile, key);
    }
}

} // namespace
