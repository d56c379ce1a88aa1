/*
 * Converts between a year, month and day and the day number that DemoDate stores, and formats it.
 * year, iso and yearMonth each call split, so every call works out the calendar date again.
 */
#include "tools/demodata/DemoDate.h"

#include <cstdio>

namespace ko::tools {

// Day-number conversions of the proleptic Gregorian calendar (H. Hinnant's algorithms).
DemoDate DemoDate::fromYmd(int year, int month, int day)
{
    // Years are counted from March, so a leap day falls at the end of its year. Tracing
    // fromYmd(1970, 1, 1) gives year 1969, era 4, yoe 369, doy 306, doe 135080 and day 0.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return DemoDate(era * 146097 + doe - 719468);
}

void DemoDate::split(int &year, int &month, int &day) const
{
    const int z = m_days + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2);
}

int DemoDate::year() const
{
    int y = 0, m = 0, d = 0;
    split(y, m, d);
    return y;
}

std::string DemoDate::iso() const
{
    int y = 0, m = 0, d = 0;
    split(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string DemoDate::yearMonth() const
{
    const std::string text = iso();
    // The dashes are cut from the ISO text, so 2024-05-17 becomes 202405.
    return text.substr(0, 4) + text.substr(5, 2);
}

} // namespace ko::tools
