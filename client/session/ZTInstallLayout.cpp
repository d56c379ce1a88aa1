/*
 * Derives the server's data folder, and an account set's folder, from the client's folder by path
 * text alone, and creates or removes an account set's folder there. Every account number passes
 * IsSafeAccountNo before it is joined to a path, so it can only name one folder directly below the
 * data folder.
 */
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
        // isLetterOrNumber accepts any Unicode letter or digit, not only ASCII ones; the length
        // limit counts UTF-16 units.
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
    // A parent that is a drive or file-system root, such as "C:/", already ends in '/'.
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
    // The checks run in this order: number, layout, template, folder. Nothing is created until all
    // of them pass.
    if (!IsSafeAccountNo(accountNo))
        throw Error(QStringLiteral("帐套代码只能由字母、数字、“-”或“_”组成，最长%1个字符")
                            .arg(MaxAccountNoLength)
                            .toStdString());
    const QString data = ServerDataFolder(clientHome);
    if (data.isEmpty())
        throw Error(QStringLiteral("客户端不在服务器文件夹（Server）旁边，无法创建帐套文件夹")
                            .toStdString());
    const QString folder = data + accountNo;
    // Without the template the client is not installed beside the server: a folder made here
    // would be one the server never opens.
    const QString templateFile = data + TemplateName;
    if (!QFileInfo(templateFile).isFile())
        throw Error(QStringLiteral("找不到帐套模板数据库：%1").arg(templateFile).toStdString());
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("无法创建文件夹：%1").arg(folder).toStdString());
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
    // Only files are removed; a subfolder left inside makes rmdir fail, and the folder stays.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    QDir().rmdir(folder);
}

} // namespace ko::client
