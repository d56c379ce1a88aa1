#pragma once

#include <cstdint>

namespace ko::jet {

/// Proleptic Gregorian calendar arithmetic on day numbers (days since 1970-01-01), with Jet's
/// weekday and week-of-year rules.
class JetCalendar
{
public:
    static std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
    {
        y -= m <= 2;
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = unsigned(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + std::int64_t(doe) - 719468;
    }

    static void civilFromDays(std::int64_t z, int &y, int &m, int &d)
    {
        z += 719468;
        const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const unsigned doe = unsigned(z - era * 146097);
        const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const unsigned mp = (5 * doy + 2) / 153;
        d = int(doy - (153 * mp + 2) / 5 + 1);
        m = int(mp < 10 ? mp + 3 : mp - 9);
        y = int(std::int64_t(yoe) + era * 400 + (m <= 2));
    }

    /// 1 for the first day of the week; firstDay 1 = Sunday … 7 = Saturday.
    static int weekday(std::int64_t days, int firstDay = 1)
    {
        const int sundayBased = int(((days + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
        return (sundayBased - (firstDay - 1) + 7) % 7 + 1;
    }

    /// The week of the year as DatePart's "ww" counts it. firstWeek: 1 the week holding
    /// January 1, 2 the first week with at least four days in the year, 3 the first full week.
    /// Days before the first week belong to the last week of the year before.
    static int weekOfYear(std::int64_t days, int firstDay, int firstWeek)
    {
        int y = 0, m = 0, d = 0;
        civilFromDays(days, y, m, d);
        std::int64_t start = firstWeekStart(y, firstDay, firstWeek);
        if (days < start)
            start = firstWeekStart(y - 1, firstDay, firstWeek);
        return int((days - start) / 7) + 1;
    }

private:
    static std::int64_t firstWeekStart(int year, int firstDay, int firstWeek)
    {
        const std::int64_t jan1 = daysFromCivil(year, 1, 1);
        const int wd = weekday(jan1, firstDay);
        const std::int64_t weekStart = jan1 - (wd - 1);
        if (firstWeek == 2)
            return 8 - wd >= 4 ? weekStart : weekStart + 7;
        if (firstWeek == 3)
            return wd == 1 ? jan1 : weekStart + 7;
        return weekStart;
    }
};

} // namespace ko::jet
