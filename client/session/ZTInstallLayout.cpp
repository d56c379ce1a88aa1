#include "client/session/ZTInstallLayout.h"

#include "shared/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ko::client {

namespace {

constexpr int MaxAccountNoLength = 50;
const QString TemplateName = QStringLiteral("KoData.mdb");

} // namespace

bool IsSafeAccountNo(const QString &accountNo)
{
    if (accountNo.isEmpty() || accountNo.size() > MaxAccountNoLength)
        return false;
    for (const QChar c : accountNo) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            return false;
    }
    return true;
}

QString ServerDataFolder(const QString &clientHome)
{
    // Worked out on the text alone: the folders need not exist yet.
    const QString home = QDir::cleanPath(QDir(clientHome).absolutePath());
    if (QDir(home).isRoot())
        return {};
    QString parent = QFileInfo(home).path();
    if (!parent.endsWith(u'/'))
        parent += u'/';
    return parent + QStringLiteral("Server/data/");
}

QString AccountFolder(const QString &clientHome, const QString &accountNo)
{
    const QString data = ServerDataFolder(clientHome);
    if (data.isEmpty() || !IsSafeAccountNo(accountNo))
        return {};
    return data + accountNo;
}

void CreateAccountDatabase(const QString &clientHome, const QString &accountNo)
{
    const QString folder = AccountFolder(clientHome, accountNo);
    if (folder.isEmpty())
        throw Error("Account number '" + accountNo.toStdString() + "' cannot name a folder");
    // Without the template the client is not installed beside the server: a folder made here
    // would be one the server never opens.
    const QString templateFile = ServerDataFolder(clientHome) + TemplateName;
    if (!QFileInfo(templateFile).isFile())
        throw Error("No template database " + templateFile.toStdString());
    if (!QDir().mkpath(folder))
        throw Error("Cannot create folder " + folder.toStdString());
    // QFile::copy refuses an existing target: that database stays.
    QFile::copy(templateFile, folder + u'/' + TemplateName);
}

void RemoveAccountFolder(const QString &clientHome, const QString &accountNo)
{
    const QString folder = AccountFolder(clientHome, accountNo);
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    QDir().rmdir(folder);
}

} // namespace ko::client
