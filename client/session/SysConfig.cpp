/*
 * Reads and writes SysConfig.ini next to the program. Each Read and Write loads the whole file
 * afresh through IniFile, and Write saves it back at once, so no state is kept between calls. The
 * host is read by its own text scan, which finds the first HostName line in any section. Port and
 * database kind fall back to defaults when their text is not a usable number.
 */
#include "client/session/SysConfig.h"

#include "client/session/AppPath.h"
#include "shared/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ko::client {

namespace {

// Returned by value and reloaded per call, so a change made by Write is seen by the next Read.
ko::IniFile loadedIni()
{
    ko::IniFile ini(SysConfig::Path().toStdString());
    ini.load();
    return ini;
}

} // namespace

QString SysConfig::Path()
{
    return AppPath(QString::fromLatin1(FileName));
}

bool SysConfig::Exists()
{
    return QFileInfo::exists(Path());
}

QString SysConfig::HostFromText(const QString &text)
{
    QString body = text;
    if (body.startsWith(QChar(0xFEFF))) // a byte-order mark is not part of the first name
        body.remove(0, 1);
    // Split on \n only; the trim below drops a \r left by Windows line ends.
    const QStringList lines = body.split(u'\n');
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(u"HostName", Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString SysConfig::ReadHost()
{
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return HostFromText(QString::fromUtf8(file.readAll()));
}

int SysConfig::ReadPort()
{
    bool ok = false;
    const int port = Read(QStringLiteral("login"), QStringLiteral("port")).toInt(&ok);
    // Only 1 to 65535 is taken; "0", "70000" or "abc" give DefaultPort.
    return ok && port > 0 && port <= 65535 ? port : DefaultPort;
}

int SysConfig::ReadDatabaseType()
{
    bool ok = false;
    const int kind
            = Read(QStringLiteral("login"), QStringLiteral("databasetype")).trimmed().toInt(&ok);
    // A value that is not a number, or is missing, counts as kind 0.
    return ok ? kind : 0;
}

QString SysConfig::Read(const QString &section, const QString &key)
{
    return QString::fromStdString(loadedIni().read(section.toStdString(), key.toStdString()));
}

bool SysConfig::Write(const QString &section, const QString &key, const QString &value)
{
    // The existing file is loaded first so the other keys survive the save.
    ko::IniFile ini = loadedIni();
    ini.write(section.toStdString(), key.toStdString(), value.toStdString());
    return ini.save();
}

bool SysConfig::CreateIfMissing(const QString &section, const QString &key, const QString &value)
{
    // An existing file is left as it is, even when it lacks this key.
    if (Exists())
        return true;
    return Write(section, key, value);
}

} // namespace ko::client
