#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ko::jet {

/// One format text of Format(): a named format (General Number, Currency, Fixed, Standard,
/// Percent, Scientific, Yes/No, True/False, On/Off, General/Long/Medium/Short Date,
/// Long/Medium/Short Time) or a user-defined number, date/time or case format, written the
/// way Jet writes it. Dates follow this system's settings: short date yyyy-mm-dd, 24-hour long
/// time. The constructor throws ko::SqlError for a format it cannot honour, rather than
/// printing a mangled text.
class JetFormat
{
public:
    enum class Kind {
        General, ///< General Number: the value as it is
        Number,
        Date,
        Truth, ///< Yes/No, True/False, On/Off
        Case,  ///< < or >: the text in lower or upper case
    };

    explicit JetFormat(std::string_view format);

    Kind kind() const { return m_kind; }
    std::string number(double x) const;
    /// days since 1970-01-01, seconds within the day; firstDay 1 = Sunday … 7, firstWeek 1–3.
    std::string date(std::int64_t days, std::int64_t seconds, int firstDay, int firstWeek) const;
    std::string truth(bool value) const;
    std::string changeCase(std::string_view text) const;
    /// The text a Null gets: the fourth section of a number format; false when there is none.
    bool nullText(std::string &out) const;

private:
    struct Token
    {
        enum Type { Literal, Zero, Hash, Point, Comma, Percent, Exponent, DatePart } type;
        std::string text; ///< Literal: the text; Exponent: "E+"…; DatePart: the code, e.g. "dd"
    };
    using Section = std::vector<Token>;

    void parseNumber(std::string_view format);
    void parseDate(std::string_view format);
    [[noreturn]] void unsupported() const;

    std::string numberSection(const Section &section, double x, bool sign) const;

    std::string m_format;
    Kind m_kind = Kind::General;
    std::vector<Section> m_sections;
    bool m_twelveHour = false;
    std::string m_truth[2];
    bool m_upper = false;
};

} // namespace ko::jet
