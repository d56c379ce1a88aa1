/*
 * Resolves the client's folder, in order: a folder set at run time, then the environment variable,
 * then a default derived from the program's own folder, which can fall back to a per-user folder
 * under the generic config location. Every folder returned is absolute, cleaned and ends with '/',
 * so AppPath appends a file name directly.
 */
#include "client/session/AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ko::client {

namespace {

QString &explicitHome()
{
    // Empty until SetAppHome sets a folder; empty means no explicit choice.
    static QString home;
    return home;
}

QString withSeparator(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // Relative folders resolve against the current directory; cleanPath drops a trailing slash
    // except on the root, so "/opt/ko/" and "/opt/ko" both give "/opt/ko/" and "/" stays "/".
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

bool isSystemProgramFolder(const QString &folder)
{
    const QStringList roots
            = {QStringLiteral("/usr"), QStringLiteral("/bin"), QStringLiteral("/sbin")};
    for (const QString &root : roots)
        if (folder == root || folder.startsWith(root + u'/'))
            return true;
    return false;
}

} // namespace

QString UserAppHome()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString home = withSeparator(config + u'/' + QLatin1String(UserAppFolderName));
    // The first settings written go into it, and nothing else makes it.
    if (!QFileInfo::exists(home))
        QDir().mkpath(home);
    return home;
}

QString DefaultAppHome(const QString &programFolder)
{
    const QString folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    // Root may write anywhere, so writability alone would put settings beside /usr/bin/KoClient.
    if (isSystemProgramFolder(folder) || !QFileInfo(folder).isWritable())
        return UserAppHome();
    return withSeparator(folder);
}

QString AppHome()
{
    // Read on each call, so a later SetAppHome takes effect on the next path asked for.
    if (!explicitHome().isEmpty())
        return withSeparator(explicitHome());
    const QString fromEnvironment = qEnvironmentVariable(AppHomeVariable);
    if (!fromEnvironment.isEmpty())
        return withSeparator(fromEnvironment);
    return DefaultAppHome(QCoreApplication::applicationDirPath());
}

void SetAppHome(const QString &folder)
{
    explicitHome() = folder;
}

QString AppPath(const QString &name)
{
    return AppHome() + name;
}

} // namespace ko::client
