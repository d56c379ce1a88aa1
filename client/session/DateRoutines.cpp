/*
 * Computes calendar facts and the start and end of named date ranges. Week, month and year ranges
 * run from midnight of their first day to the last millisecond of their last day; the day presets
 * instead move the given moment back whole days. Presets are matched against fixed Chinese names,
 * and an unknown one returns false with start and end untouched.
 */
#include "client/session/DateRoutines.h"

#include <array>

namespace ko::client {

namespace {

// The last millisecond of a day, so a range end includes everything on its last date.
const QTime DayEnd(23, 59, 59, 999);

bool isLeapYear(int year)
{
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void setDays(QDateTime &start, QDateTime &end, const QDate &first, const QDate &last)
{
    start = QDateTime(first, QTime(0, 0));
    end = QDateTime(last, DayEnd);
}

QDate mondayOf(const QDate &date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday steps back 6 days to its
    // Monday.
    return date.addDays(1 - date.dayOfWeek());
}

void setWeek(QDateTime &start, QDateTime &end, const QDate &day)
{
    const QDate monday = mondayOf(day);
    setDays(start, end, monday, monday.addDays(6));
}

void setMonth(QDateTime &start, QDateTime &end, const QDate &day)
{
    setDays(start, end, FirstDayOfMonth(day), LastDayOfMonth(day));
}

void setYear(QDateTime &start, QDateTime &end, int year)
{
    setDays(start, end, QDate(year, 1, 1), QDate(year, 12, 31));
}

} // namespace

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1 to 12 give 0 days.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

int DaysInMonth(const QDate &date)
{
    return DaysInMonth(date.year(), date.month());
}

QDate FirstDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate LastDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), DaysInMonth(date));
}

bool GetDateRange(const QString &preset, QDateTime &start, QDateTime &end, const QDateTime &now)
{
    const QDate today = now.date();
    if (preset == u"今天" || preset == u"昨天" || preset == u"前天") {
        const int back = preset == u"今天" ? 0 : preset == u"昨天" ? 1 : 2;
        // Both ends become the same instant, now's time of day on the chosen date, not a whole-day
        // span.
        start = end = now.addDays(-back);
    } else if (preset == u"本周") {
        setWeek(start, end, today);
    } else if (preset == u"上周") {
        setWeek(start, end, today.addDays(-7));
    } else if (preset == u"本月") {
        setMonth(start, end, today);
    } else if (preset == u"上月") {
        // One month back from the first of this month: in January that is 1 December of the
        // previous year.
        setMonth(start, end, FirstDayOfMonth(today).addMonths(-1));
    } else if (preset == u"本年") {
        setYear(start, end, today.year());
    } else if (preset == u"上年") {
        setYear(start, end, today.year() - 1);
    } else {
        return false;
    }
    return true;
}

bool GetDateRange(const QString &preset, QDateTime &start, QDateTime &end)
{
    // Uses the current local date and time.
    return GetDateRange(preset, start, end, QDateTime::currentDateTime());
}

} // namespace ko::client
