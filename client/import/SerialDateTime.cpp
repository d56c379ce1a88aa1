#include "client/import/SerialDateTime.h"

#include <QDate>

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

/// "1980-05-01" or "08:05:00", written by hand: the format parsers of QDate and QTime cost more
/// than the rest of reading a date cell.
QString fields(int first, int firstWidth, char16_t separator, int second, int third)
{
    QString text(firstWidth + 6, separator);
    QChar *out = text.data();
    const auto put = [&out](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = QChar(char16_t(u'0' + value % 10));
        out += width + 1;
    };
    put(first, firstWidth);
    put(second, 2);
    put(third, 2);
    return text;
}

} // namespace

QString SerialDateTime::Text(double serial, NumberShape shape, bool date1904)
{
    if (shape == NumberShape::Number || !std::isfinite(serial) || serial < 0
        || serial >= LastSerial)
        return {};
    // Rounded to the second as a spreadsheet shows it, so 0.99999999 is the next midnight.
    const qint64 seconds = std::llround(serial * double(SecondsPerDay));
    const int ofDay = int(seconds % SecondsPerDay);
    const auto time
            = [ofDay] { return fields(ofDay / 3600, 2, u':', ofDay / 60 % 60, ofDay % 60); };
    if (shape == NumberShape::Time)
        return time();
    const QDate day = dayOf(seconds / SecondsPerDay, date1904);
    if (!day.isValid() || day.year() > 9999)
        return {};
    const QString date = fields(day.year(), 4, u'-', day.month(), day.day());
    return shape == NumberShape::Date ? date : date + u' ' + time();
}

} // namespace ko::client
