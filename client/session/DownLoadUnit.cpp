/*
 * Runs the client upgrade: a dialog asks whether to upgrade, and on 升级 `Download` fetches,
 * verifies and writes the new program. `fetchStoredProgram` reopens the versions dataset on the
 * program's VersionInfor row, then asks the server for its "pict" column in pieces of ChunkSize
 * bytes, keyed by that row's sName, until the announced total arrives. `verifiedProgram` checks
 * the publisher's signature with the public key file and yields the program alone. Only then is
 * the target file truncated and written, with execute permission added. Any failure throws
 * ko::Error, which the dialog shows before rejecting.
 */
#include "client/session/DownLoadUnit.h"

#include "client/data/ClientDataSet.h"
#include "client/session/Dm.h"
#include "client/session/ZTUpdateScript.h"
#include "client/session/ZTVersion.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/WaitCursor.h"
#include "kodata.pb.h"
#include "protocol/WireConvert.h"
#include "shared/Error.h"
#include "shared/signing/UpdateSignature.h"
#include "shared/sql/SqlLiterals.h"
#include "transport/RemoteConnection.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ko::client {

namespace {

/// Reads the stored program from the server a piece at a time, one step of `progress` per
/// piece, so that the bar follows the fetch, the longer part of an update.
std::string fetchStoredProgram(ClientDataSet &versions, QProgressBar *progress)
{
    // Closed first so the new command text takes effect on the reopen.
    versions.close();
    versions.setCommandText("select * from VersionInfor where sFileName = "
                            + sql::quoteText(ProgramFileName));
    versions.open();
    if (versions.isEmpty())
        throw Error("The server holds no client program to download");
    // One request serves every piece; only the offset changes on each pass.
    wire::Request request;
    wire::FetchBlob *f = request.mutable_fetch_blob();
    f->set_provider(versions.providerName());
    f->set_has_command_text(true);
    f->set_command_text(versions.commandText());
    f->set_column("pict");
    f->add_key_columns("sName");
    // The key is the sName of the row the reopened dataset stands on.
    wire::toWire(versions.fieldByName("sName").value(), f->add_key_values());
    f->set_length(TfrmDownLoad::ChunkSize);
    if (progress)
        progress->setValue(0);

    std::string data;
    // -1 until the first answer gives the program's total size.
    qint64 total = -1;
    do {
        f->set_offset(qint64(data.size()));
        const wire::BlobData answer = versions.connection()->call(request).blob();
        const Value piece = wire::fromWire(answer.value());
        // A non-byte or empty piece stops the fetch; the checks after the loop then decide whether
        // what arrived is enough.
        if (!piece.isBytes() || piece.bytes().data.empty())
            break;
        // Only the first answer can take this path; later answers with total 0 are compared
        // against the known total below.
        if (total < 0 && answer.total_size() == 0) {
            // A server that knows no pieces answers the whole program at once.
            data = piece.bytes().data;
            if (progress) {
                progress->setMaximum(1);
                progress->setValue(1);
            }
            break;
        }
        if (total < 0) {
            total = answer.total_size();
            data.reserve(std::size_t(total));
            if (progress)
                progress->setMaximum(
                        int((total + TfrmDownLoad::ChunkSize - 1) / TfrmDownLoad::ChunkSize));
        } else if (answer.total_size() != total) {
            throw Error("服务器上的新版本在下载过程中被替换了，请重新升级。");
        }
        data += piece.bytes().data;
        if (progress)
            progress->setValue(progress->value() + 1);
    } while (qint64(data.size()) < total);
    if (data.empty())
        throw Error("The client program stored on the server is empty");
    if (total >= 0 && qint64(data.size()) != total)
        throw Error("服务器上的新版本没有下载完整，请重新升级。");
    return data;
}

/// The program inside `stored` when its publisher's signature verifies; throws the message the
/// user sees otherwise, so that nothing unsigned ever reaches the disk.
std::string_view verifiedProgram(const std::string &stored, const QString &publicKeyFile)
{
    const QString refused = QStringLiteral("已拒绝升级，继续使用当前程序。");
    // A missing key file gets its own message before verification is tried.
    if (!QFileInfo(publicKeyFile).isFile())
        throw Error(QStringLiteral("找不到发布者的公钥文件 %1，无法确认新版本的来源。%2")
                            .arg(publicKeyFile, refused)
                            .toStdString());
    UpdateSignature::Result r;
    // Errors raised while verifying, such as an unusable key file, become the user-facing refusal.
    try {
        r = UpdateSignature::verify(stored, publicKeyFile.toStdString());
    } catch (const std::exception &e) {
        throw Error(QStringLiteral("发布者的公钥文件不可用（%1）。%2")
                            .arg(QString::fromStdString(e.what()), refused)
                            .toStdString());
    }
    switch (r.status) {
    case UpdateSignature::Status::Verified:
        return r.program;
    case UpdateSignature::Status::Unsigned:
        throw Error(
                QStringLiteral("服务器上的新版本没有发布者的签名。%1").arg(refused).toStdString());
    case UpdateSignature::Status::BadSignature:
        // A bad signature falls through to the refusal after the switch, as does any status not
        // listed.
        break;
    }
    throw Error(
            QStringLiteral("服务器上的新版本签名不符：程序被改动过，或不是本单位的发布者签名的。%1")
                    .arg(refused)
                    .toStdString());
}

} // namespace

TfrmDownLoad::TfrmDownLoad(QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("frmDownLoad"));
    setWindowTitle(QStringLiteral("版本升级"));
    // The custom hint with only a title leaves no close button, so the dialog ends only through
    // its own two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    // The layout's preferred size is fixed, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void TfrmDownLoad::buildControls()
{
    lblMessage = new QLabel(QStringLiteral("服务器上有新版本，您需要升级版本吗？"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    btnUpgrade = new QPushButton(QStringLiteral("升级"), this);
    btnUpgrade->setObjectName(QStringLiteral("btnUpgrade"));
    btnUpgrade->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpgrade);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar);

    connect(btnUpgrade, &QPushButton::clicked, this, guarded(this, &TfrmDownLoad::btnUpgradeClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDownLoad::btnUpgradeClick()
{
    try {
        WaitCursor busy;
        Download(Data().dataSet("AccountTemp"), UpdateFiles().downloadedFile,
                 UpdateFiles().publicKeyFile, ProgressBar);
        // Reached only when Download returned without throwing.
        m_downloaded = true;
    } catch (const std::exception &e) {
        showErrorBox(e);
    }
    // The dialog closes either way; a failed download is rejected after its error has been shown.
    m_downloaded ? accept() : reject();
}

void TfrmDownLoad::Download(ClientDataSet &versions, const QString &target,
                            const QString &publicKeyFile, QProgressBar *progress)
{
    // The whole program is held in memory and verified before the target is touched.
    const std::string stored = fetchStoredProgram(versions, progress);
    const std::string_view program = verifiedProgram(stored, publicKeyFile);
    QFile file(target);
    // The target is truncated only here, after the signature has verified, so a refused update
    // leaves any earlier file as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error("Cannot write " + target.toStdString());
    if (file.write(program.data(), qint64(program.size())) != qint64(program.size())
        || !file.flush()) {
        // A partial program must never be left for a later update script to install.
        file.remove();
        throw Error("Cannot write " + target.toStdString());
    }
    file.close();
    // Execute bits for owner, group and others are added to whatever permissions the file already
    // has.
    QFile::setPermissions(target, file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                          | QFileDevice::ExeOther);
}

} // namespace ko::client
