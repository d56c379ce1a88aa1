/*
 * Reads and writes this computer's default date range for document lists in an INI file, section
 * CurrentWork. Load starts from the struct's defaults and takes each key only when it parses as a
 * whole number within that key's range. Save writes all three keys and returns false on failure
 * instead of throwing.
 */
#include "client/system/SystemSetOptions.h"

#include "client/session/AppPath.h"
#include "shared/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace ko::client {

namespace {

constexpr const char *Section = "CurrentWork";

/// The whole-number value of `key` when it lies in [low, high], else `fallback`.
int readNumber(const IniFile &ini, const char *key, int low, int high, int fallback)
{
    bool ok = false;
    const int n = QString::fromStdString(ini.read(Section, key)).trimmed().toInt(&ok);
    // A stored " 12 " trims to 12 and is kept for Day (1 to 30); "45", "" or "abc" yields the
    // fallback instead.
    return ok && n >= low && n <= high ? n : fallback;
}

} // namespace

QString SystemSetOptions::Path()
{
    return AppPath(QStringLiteral("System/SystemSet.ini"));
}

SystemSetOptions SystemSetOptions::Load()
{
    SystemSetOptions options;
    IniFile ini(Path().toStdString());
    ini.load();
    options.ItemIndex = readNumber(ini, "ItemIndex", Today, Everything, options.ItemIndex);
    options.Day = readNumber(ini, "Day", 1, MaxDays, options.Day);
    options.KJQJ = QString::number(readNumber(ini, "KJQJ", 1, MaxPeriodDay, options.KJQJ.toInt()));
    return options;
}

bool SystemSetOptions::Save() const
{
    const QString path = Path();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    IniFile ini(path.toStdString());
    ini.load();
    ini.write(Section, "ItemIndex", std::to_string(ItemIndex));
    ini.write(Section, "Day", std::to_string(Day));
    ini.write(Section, "KJQJ", KJQJ.toStdString());
    return ini.save();
}

} // namespace ko::client
