#include "client/session/DownLoadUnit.h"

#include "client/data/ClientDataSet.h"
#include "client/session/Dm.h"
#include "client/session/ZTUpdateScript.h"
#include "client/session/ZTVersion.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/WaitCursor.h"
#include "shared/Error.h"
#include "shared/sql/SqlLiterals.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ko::client {

namespace {

std::string storedProgram(ClientDataSet &versions)
{
    versions.close();
    versions.setCommandText("select * from VersionInfor where sFileName = "
                            + sql::quoteText(ProgramFileName));
    versions.open();
    if (versions.isEmpty())
        throw Error("The server holds no client program to download");
    const Value pict = versions.fieldByName("pict").value();
    if (!pict.isBytes() || pict.bytes().data.empty())
        throw Error("The client program stored on the server is empty");
    return pict.bytes().data;
}

} // namespace

TfrmDownLoad::TfrmDownLoad(QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("frmDownLoad"));
    setWindowTitle(QStringLiteral("版本升级"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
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
        Download(Data().dataSet("AccountTemp"), UpdateFiles().downloadedFile, ProgressBar);
        m_downloaded = true;
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromStdString(e.what()), QStringLiteral("错误"),
                       MessageIcon::Error);
    }
    m_downloaded ? accept() : reject();
}

void TfrmDownLoad::Download(ClientDataSet &versions, const QString &target, QProgressBar *progress)
{
    const std::string data = storedProgram(versions);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error("Cannot write " + target.toStdString());
    const qint64 size = qint64(data.size());
    const qint64 chunk = std::min(size, ChunkSize);
    if (progress) {
        progress->setValue(0);
        // One step per chunk, the last partial chunk included.
        progress->setMaximum(int((size + chunk - 1) / chunk));
    }
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min(chunk, size - done);
        if (file.write(data.data() + done, n) != n)
            throw Error("Cannot write " + target.toStdString());
        done += n;
        if (progress)
            progress->setValue(progress->value() + 1);
    }
    file.close();
    QFile::setPermissions(target, file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                          | QFileDevice::ExeOther);
}

} // namespace ko::client
