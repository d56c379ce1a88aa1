#include "client/import/SerialDateTime.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace ko::client {

namespace {

constexpr qint64 SecondsPerDay = 24 * 60 * 60;
// 9999-12-31 in the 1900 system; later days have no four-digit year.
constexpr double LastSerial = 2958466;
// The 1900 system counts a 29th of February 1900; days before it sit one later than their count.
constexpr qint64 PhantomLeapDay = 60;

QDate dayOf(qint64 days, bool date1904)
{
    if (date1904)
        return QDate(1904, 1, 1).addDays(days);
    if (days == PhantomLeapDay)
        return {};
    if (days < PhantomLeapDay)
        return days < 1 ? QDate() : QDate(1899, 12, 31).addDays(days);
    return QDate(1899, 12, 30).addDays(days);
}

} // namespace

QString SerialDateTime::Text(double serial, NumberShape shape, bool date1904)
{
    if (shape == NumberShape::Number || !std::isfinite(serial) || serial < 0
        || serial >= LastSerial)
        return {};
    // Rounded to the second as a spreadsheet shows it, so 0.99999999 is the next midnight.
    const qint64 seconds = std::llround(serial * double(SecondsPerDay));
    const QTime time = QTime(0, 0).addSecs(int(seconds % SecondsPerDay));
    if (shape == NumberShape::Time)
        return time.toString("hh:mm:ss");
    const QDate day = dayOf(seconds / SecondsPerDay, date1904);
    if (!day.isValid() || day.year() > 9999)
        return {};
    if (shape == NumberShape::Date)
        return day.toString("yyyy-MM-dd");
    return day.toString("yyyy-MM-dd") + ' ' + time.toString("hh:mm:ss");
}

} // namespace ko::client
