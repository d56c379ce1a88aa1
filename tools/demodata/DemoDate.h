#pragma once

#include <string>

namespace ko::tools {

/// A calendar date as a day number, so that demonstration dates can be counted back from a
/// fixed reference day without touching the clock.
class DemoDate
{
public:
    static DemoDate fromYmd(int year, int month, int day);

    DemoDate plusDays(int days) const { return DemoDate(m_days + days); }
    int daysSince(const DemoDate &other) const { return m_days - other.m_days; }
    bool operator<(const DemoDate &other) const { return m_days < other.m_days; }

    int year() const;
    /// "YYYY-MM-DD".
    std::string iso() const;
    /// "YYYYMM", as contract numbers use it.
    std::string yearMonth() const;
    /// The Jet literal "#YYYY-MM-DD#".
    std::string jetLiteral() const { return "#" + iso() + "#"; }

private:
    explicit DemoDate(int days)
        : m_days(days)
    {}
    void split(int &year, int &month, int &day) const;

    int m_days; // days since 1970-01-01
};

} // namespace ko::tools
