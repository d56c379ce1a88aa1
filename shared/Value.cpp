#include "shared/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace ko {

// A value outside the enumeration falls through the switch and is also named "unknown".
std::string_view fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Unknown:
        return "unknown";
    case FieldType::Integer:
        return "integer";
    case FieldType::SmallInt:
        return "smallint";
    case FieldType::Float:
        return "float";
    case FieldType::Decimal:
        return "decimal";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Date:
        return "date";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::Text:
        return "text";
    case FieldType::Memo:
        return "memo";
    case FieldType::Blob:
        return "blob";
    case FieldType::AutoNumber:
        return "autonumber";
    }
    return "unknown";
}

bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Float
           || t == FieldType::Decimal || t == FieldType::AutoNumber;
}

bool isTextType(FieldType t)
{
    return t == FieldType::Text || t == FieldType::Memo;
}

bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::DateTime;
}

bool isLongType(FieldType t)
{
    return t == FieldType::Memo || t == FieldType::Blob;
}

std::int64_t Value::toInt() const
{
    if (isInt())
        return std::get<std::int64_t>(m_v);
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (isDouble())
        return std::int64_t(std::llround(std::get<double>(m_v)));
    if (isBool())
        return std::get<bool>(m_v) ? -1 : 0;
    if (isText()) {
        std::int64_t v = 0;
        const std::string &s = text();
        // Only a leading integer is taken: "42abc" gives 42 and "4.5" gives 4, while " 42" and
        // "+42" are not accepted and give 0.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc())
            return v;
    }
    return 0;
}

double Value::toDouble() const
{
    if (isDouble())
        return std::get<double>(m_v);
    if (isInt())
        return double(std::get<std::int64_t>(m_v));
    if (isBool())
        return std::get<bool>(m_v) ? -1.0 : 0.0;
    if (isText()) {
        try {
            // stod skips leading spaces and ignores trailing text, so " 3.5kg" gives 3.5; text
            // with no number, or out of range, throws and ends as 0.0.
            return std::stod(text());
        } catch (const std::exception &) {
            return 0.0;
        }
    }
    return 0.0;
}

bool Value::toBool() const
{
    if (isBool())
        return std::get<bool>(m_v);
    if (isInt())
        return std::get<std::int64_t>(m_v) != 0;
    if (isDouble())
        return std::get<double>(m_v) != 0.0;
    if (isText()) {
        const std::string &s = text();
        // Only these five spellings are true; "yes", "2" or "True " with a trailing space are
        // false.
        return s == "1" || s == "-1" || s == "True" || s == "true" || s == "TRUE";
    }
    return false;
}

std::string Value::toText() const
{
    if (isNull())
        return {};
    if (isInt())
        return std::to_string(std::get<std::int64_t>(m_v));
    if (isBool())
        return std::get<bool>(m_v) ? "True" : "False";
    if (isDouble()) {
        const double d = std::get<double>(m_v);
        // Whole numbers below 1e15 print as integers, so 3.0 gives "3"; others use 15 significant
        // digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return std::to_string(std::int64_t(d));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    if (isText())
        return text();
    if (isBytes())
        return bytes().data;
    // A blob not yet fetched has no text to show.
    if (isPendingBlob())
        return {};
    const std::string &dt = dateTime().text;
    if (dt.size() == 19 && dt.compare(10, 9, " 00:00:00") == 0)
        return dt.substr(0, 10);
    return dt;
}

namespace {

// Reads at most maxDigits digits and moves pos past them; false when there are none, so a missing
// field is told apart from a zero.
bool readNumber(std::string_view s, std::size_t &pos, int maxDigits, int &out)
{
    const std::size_t start = pos;
    out = 0;
    while (pos < s.size() && pos - start < std::size_t(maxDigits) && s[pos] >= '0' && s[pos] <= '9')
        out = out * 10 + (s[pos++] - '0');
    return pos > start;
}

// Gregorian leap years: 2000-02-29 and 2024-02-29 pass, 1900-02-29 fails. The year range keeps the
// %04d output at four digits.
bool validDate(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

} // namespace

bool normaliseDateText(std::string_view in, std::string &out)
{
    while (!in.empty() && in.front() == ' ')
        in.remove_prefix(1);
    while (!in.empty() && in.back() == ' ')
        in.remove_suffix(1);
    std::size_t pos = 0;
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    // The year must be exactly four digits, so "24-05-01" fails; the separator found here must
    // recur between month and day, so "2024-05/01" fails.
    if (!readNumber(in, pos, 4, y) || pos != 4 || pos >= in.size()
        || (in[pos] != '-' && in[pos] != '/'))
        return false;
    const char sep = in[pos++];
    if (!readNumber(in, pos, 2, m) || pos >= in.size() || in[pos++] != sep
        || !readNumber(in, pos, 2, d))
        return false;
    // Without a time part the time is midnight. With one, a space or 'T' leads in and seconds are
    // optional: "2024-5-1T8:05" gives "2024-05-01 08:05:00".
    if (pos < in.size()) {
        if (in[pos] != ' ' && in[pos] != 'T')
            return false;
        ++pos;
        if (!readNumber(in, pos, 2, hh) || pos >= in.size() || in[pos++] != ':'
            || !readNumber(in, pos, 2, mm))
            return false;
        if (pos < in.size() && in[pos] == ':') {
            ++pos;
            if (!readNumber(in, pos, 2, ss))
                return false;
            if (pos < in.size() && in[pos] == '.') { // fractions of a second are dropped
                ++pos;
                while (pos < in.size() && in[pos] >= '0' && in[pos] <= '9')
                    ++pos;
            }
        }
        // Anything left over, such as a zone suffix "Z" or "+08:00", makes the whole text invalid.
        if (pos != in.size())
            return false;
    }
    // Each field was read with at most two digits, so only the upper bounds need checking; "24:00"
    // is refused.
    if (!validDate(y, m, d) || hh > 23 || mm > 59 || ss > 59)
        return false;
    char buf[48]; // room for any int the compiler cannot rule out
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mm, ss);
    out = buf;
    return true;
}

} // namespace ko
