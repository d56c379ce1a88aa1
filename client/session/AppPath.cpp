#include "client/session/AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace ko::client {

namespace {

QString &explicitHome()
{
    static QString home;
    return home;
}

QString withSeparator(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

} // namespace

QString AppHome()
{
    if (!explicitHome().isEmpty())
        return withSeparator(explicitHome());
    const QString fromEnvironment = qEnvironmentVariable(AppHomeVariable);
    if (!fromEnvironment.isEmpty())
        return withSeparator(fromEnvironment);
    return withSeparator(QCoreApplication::applicationDirPath());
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
