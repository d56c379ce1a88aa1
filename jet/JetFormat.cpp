/*
 * Formats values the way Jet's Format function does for one format string. The constructor settles
 * a kind: a named format, a case change, a number pattern or a date pattern. It then parses the
 * pattern into sections of tokens that number, date, truth and changeCase read. Numbers go through
 * Decimal, which rounds on the 15 significant digits a Double holds, and numberSection lays those
 * digits over the tokens. Dates walk the first section's tokens, and the composite codes format
 * fixed patterns through a fresh JetFormat. Any pattern it cannot handle throws SqlError through
 * unsupported.
 */
#include "jet/JetFormat.h"

#include "jet/JetCalendar.h"
#include "jet/JetTokenizer.h"
#include "jet/UnicodeCase.h"
#include "shared/Error.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace ko::jet {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// This system's regional settings: the short date the clients set, a 24-hour long time.
constexpr std::string_view shortDate = "yyyy-mm-dd";
// Named date formats and the composite codes use these fixed patterns, so "Long Date" gives
// "2024-01-05 Friday" with no month name.
constexpr std::string_view longDate = "yyyy-mm-dd dddd";
constexpr std::string_view longTime = "hh:nn:ss";

// One named format: its name in lower case, the kind it sets and the pattern parsed for it.
struct Named
{
    std::string_view name;
    JetFormat::Kind kind;
    std::string_view pattern;
};

// The constructor compares each name with the format ignoring case. Currency and Standard share
// one pattern. The truth patterns hold the text for true and false, split at the semicolon. The
// last entry has an empty name, which the loop skips.
constexpr std::array<Named, 17> namedFormats = {{
        {"general number", JetFormat::Kind::General, ""},
        {"currency", JetFormat::Kind::Number, "#,##0.00"},
        {"fixed", JetFormat::Kind::Number, "0.00"},
        {"standard", JetFormat::Kind::Number, "#,##0.00"},
        {"percent", JetFormat::Kind::Number, "0.00%"},
        {"scientific", JetFormat::Kind::Number, "0.00E+00"},
        {"yes/no", JetFormat::Kind::Truth, "Yes;No"},
        {"true/false", JetFormat::Kind::Truth, "True;False"},
        {"on/off", JetFormat::Kind::Truth, "On;Off"},
        {"general date", JetFormat::Kind::Date, "c"},
        {"long date", JetFormat::Kind::Date, longDate},
        {"medium date", JetFormat::Kind::Date, "dd-mmm-yy"},
        {"short date", JetFormat::Kind::Date, shortDate},
        {"long time", JetFormat::Kind::Date, longTime},
        {"medium time", JetFormat::Kind::Date, "hh:nn AM/PM"},
        {"short time", JetFormat::Kind::Date, "hh:nn"},
        {"", JetFormat::Kind::General, ""},
}};

// Indexed by month − 1 and by Sunday-based weekday − 1.
const char *const monthNames[]
        = {"January", "February", "March",     "April",   "May",      "June",
           "July",    "August",   "September", "October", "November", "December"};
const char *const dayNames[]
        = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

/// A positive number as decimal digits: value = 0.digits × 10^point. Jet formats from the
/// 15 significant digits a Double holds, so 1.005 rounds to 1.01 as it is written.
struct Decimal
{
    std::string digits;
    int point = 0;

    // %.14e gives the 15 significant digits. For example, 1234.5 prints "1.23450000000000e+03",
    // which gives digits "12345" once trailing zeros go, and point 3 + 1 = 4, that is 0.12345 ×
    // 10^4. Zero leaves digits empty.
    explicit Decimal(double x)
    {
        if (x == 0)
            return;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.14e", x);
        const std::string s = buf;
        const std::size_t e = s.find('e');
        digits = s.substr(0, 1) + s.substr(2, e - 2);
        point = std::atoi(s.c_str() + e + 1) + 1;
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            point = 0;
    }

    /// Rounds half away from zero to `places` digits after the point.
    void round(int places)
    {
        // keep is how many digits stay. 1.005 has digits "1005" and point 1; round(2) keeps 3, the
        // fourth digit '5' rounds up, and "100" becomes "101", so 1.01. For 0.005 (digits "5",
        // point -2), keep is 0, all digits are dropped, and the carry inserts '1' with point -1,
        // giving 0.01.
        const int keep = point + places;
        if (keep >= int(digits.size()))
            return;
        // Every digit lies further right than the place after the first dropped one, so the value
        // rounds to zero: 0.0009 to two places.
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[std::size_t(i)] == '9')
                digits[std::size_t(i--)] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else {
                ++digits[std::size_t(i)];
            }
        }
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            point = 0;
    }

    char at(int i) const // digit i counted from the first one (negative: leading zeros)
    {
        return i >= 0 && i < int(digits.size()) ? digits[std::size_t(i)] : '0';
    }
    // Exactly point digits, with zeros where no digit is stored, so 1.5e3 gives "1500". It is
    // empty when point ≤ 0, as for 0.5.
    std::string integer() const
    {
        std::string out;
        for (int i = 0; i < point; ++i)
            out += at(i);
        return out;
    }
    // Exactly places digits after the point. For 0.05 (point -1), fraction(2) reads at(-1) = '0'
    // and at(0) = '5', giving "05".
    std::string fraction(int places) const
    {
        std::string out;
        for (int i = 0; i < places; ++i)
            out += at(point + i);
        return out;
    }
};

// Puts a comma before each group of three counted from the right: "1234567" gives "1,234,567".
std::string grouped(const std::string &digits)
{
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Keeps only the last two digits, zero-padded: year 2024 gives "24" and 5 gives "05".
std::string twoDigits(std::int64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v % 100));
    return buf;
}

} // namespace

// m_format is used only for unsupported()'s message and is cut to 200 characters.
JetFormat::JetFormat(std::string_view format)
    : m_format(format.substr(0, 200))
{
    for (const auto &n : namedFormats) {
        if (n.name.empty() || !equalsIgnoreCase(format, n.name))
            continue;
        m_kind = n.kind;
        if (m_kind == Kind::Number)
            parseNumber(n.pattern);
        else if (m_kind == Kind::Date)
            parseDate(n.pattern);
        else if (m_kind == Kind::Truth) {
            const std::size_t semi = n.pattern.find(';');
            m_truth[0] = std::string(n.pattern.substr(0, semi));
            m_truth[1] = std::string(n.pattern.substr(semi + 1));
        }
        return;
    }
    if (format.empty())
        return; // General
    // What the format holds outside quotes decides how it reads the value.
    bool digits = false, caseMarks = false, letters = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"') {
            const std::size_t close = format.find('"', i + 1);
            if (close == std::string_view::npos)
                unsupported();
            i = close;
        } else if (c == '\\') {
            ++i;
        } else if (c == '0' || c == '#') {
            digits = true;
        } else if (c == '<' || c == '>' || c == '@' || c == '&' || c == '!') {
            caseMarks = true;
        } else if (isLetter(c)) {
            letters = true;
        }
    }
    if (caseMarks && !digits) {
        // Only a lone "<" or ">" is accepted as a case change.
        if (format != "<" && format != ">")
            unsupported(); // character placeholders (@, &, !) are not supported
        m_kind = Kind::Case;
        m_upper = format == ">";
    } else if (digits || !letters) {
        m_kind = Kind::Number;
        parseNumber(format);
    } else {
        m_kind = Kind::Date;
        parseDate(format);
    }
}

// Every parse failure ends here, with a SqlError naming the format.
void JetFormat::unsupported() const
{
    throw SqlError("Format: the format '" + m_format + "' is not supported");
}

// Splits the pattern at ';' into at most four sections: positive, negative, zero and Null.
// Adjacent literal text merges into one Literal token.
void JetFormat::parseNumber(std::string_view format)
{
    m_sections.emplace_back();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        Section &s = m_sections.back();
        const auto literal = [&s](std::string_view text) {
            if (!s.empty() && s.back().type == Token::Literal)
                s.back().text += text;
            else
                s.push_back({Token::Literal, std::string(text)});
        };
        if (c == ';') {
            if (m_sections.size() == 4)
                unsupported();
            m_sections.emplace_back();
        } else if (c == '"') {
            const std::size_t close = format.find('"', i + 1);
            if (close == std::string_view::npos)
                unsupported();
            literal(format.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\') {
            if (i + 1 >= format.size())
                unsupported();
            literal(format.substr(++i, 1));
        } else if (c == '0') {
            s.push_back({Token::Zero, {}});
        } else if (c == '#') {
            s.push_back({Token::Hash, {}});
        } else if (c == '.') {
            // Only the first point in a section, and only before any exponent, is the decimal
            // point. Later points are literal text.
            bool seen = false;
            for (const auto &t : s)
                seen = seen || t.type == Token::Point || t.type == Token::Exponent;
            if (seen)
                literal(".");
            else
                s.push_back({Token::Point, {}});
        } else if (c == ',') {
            s.push_back({Token::Comma, {}});
        } else if (c == '%') {
            s.push_back({Token::Percent, {}});
        } else if ((c == 'E' || c == 'e') && i + 1 < format.size()
                   && (format[i + 1] == '+' || format[i + 1] == '-')) {
            for (const auto &t : s)
                if (t.type == Token::Exponent)
                    unsupported();
            s.push_back({Token::Exponent, std::string(format.substr(i, 2))});
            ++i;
        } else if (isLetter(c) || c == '@' || c == '&' || c == '<' || c == '>' || c == '!'
                   || c == '*' || c == '_') {
            unsupported();
        } else {
            literal(format.substr(i, 1));
        }
    }
}

// Builds a single section of Literal and DatePart tokens. Each DatePart holds a normalised code
// that date() matches.
void JetFormat::parseDate(std::string_view format)
{
    m_sections.emplace_back();
    Section &s = m_sections.back();
    const auto literal = [&s](std::string_view text) {
        if (!s.empty() && s.back().type == Token::Literal)
            s.back().text += text;
        else
            s.push_back({Token::Literal, std::string(text)});
    };
    const auto part = [&s](std::string code) { s.push_back({Token::DatePart, std::move(code)}); };
    // m right after h or hh (separators between allowed) means minutes
    bool afterHour = false;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '"') {
            const std::size_t close = format.find('"', i + 1);
            if (close == std::string_view::npos)
                unsupported();
            literal(format.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= format.size())
                unsupported();
            literal(format.substr(i + 1, 1));
            i += 2;
            continue;
        }
        bool designator = false;
        // Designators are matched before letter runs so their letters are not read as codes. Their
        // case follows the first character only, so "Am/pm" gives "AM/PM". Any designator turns on
        // twelve-hour display.
        for (std::string_view d : {"am/pm", "a/p", "ampm"}) {
            if (equalsIgnoreCase(format.substr(i, d.size()), d)) {
                // the designator keeps the case it is written in
                const bool upper = format[i] == 'A';
                part(d == "ampm" ? (upper ? "AMPM" : "ampm") : (upper ? "A/P" : "a/p"));
                if (d == "am/pm")
                    s.back().text = upper ? "AM/PM" : "am/pm";
                m_twelveHour = true;
                i += d.size();
                designator = true;
                break;
            }
        }
        if (designator)
            continue;
        // Only ':' and ' ' keep a preceding hour alive. "hh:mm" reads minutes, but "hh-mm" reads
        // the month.
        if (!isLetter(c)) {
            literal(format.substr(i, 1));
            if (c != ':' && c != ' ')
                afterHour = false;
            ++i;
            continue;
        }
        const char l = lowerAscii(c);
        // A run is the same letter repeated in any case, so "MM" and "mm" are one code.
        std::size_t run = 1;
        while (i + run < format.size() && lowerAscii(format[i + run]) == l)
            ++run;
        i += run;
        const auto repeat = [](char ch, std::size_t n) { return std::string(n, ch); };
        switch (l) {
        case 'd':
            if (run > 6)
                unsupported();
            part(repeat('d', run));
            break;
        case 'm':
            if (run > 4)
                unsupported();
            // After an hour, m or mm becomes n or nn (minutes). mmm and mmmm stay month names.
            part(afterHour && run <= 2 ? repeat('n', run) : repeat('m', run));
            break;
        case 'y':
            // Long runs split greedily: "yyyyyy" gives yyyy then yy, and "yyy" gives yy then y,
            // the day of the year.
            for (; run >= 4; run -= 4)
                part("yyyy");
            for (; run >= 2; run -= 2)
                part("yy");
            if (run == 1)
                part("y");
            break;
        case 'h':
        case 'n':
        case 's':
        case 'w':
            if (run > 2)
                unsupported();
            part(repeat(l, run));
            break;
        case 'q':
        case 'c':
            for (; run > 0; --run)
                part(std::string(1, l));
            break;
        case 't':
            if (run != 5)
                unsupported();
            part("ttttt");
            break;
        case 'a':
        case 'o':
            if (run != 4)
                unsupported();
            part(repeat(l, 4));
            break;
        default:
            unsupported();
        }
        // Any letter code other than h clears afterHour, so in "hh ss mm" the mm is a month.
        afterHour = l == 'h';
    }
}

std::string JetFormat::truth(bool value) const
{
    // Index 0 holds the text for true.
    return m_truth[value ? 0 : 1];
}

std::string JetFormat::changeCase(std::string_view text) const
{
    std::string out;
    out.reserve(text.size());
    // Steps through the text one code point at a time with UnicodeCase, which advances i, and
    // re-encodes each code point in upper or lower case as m_upper says.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = UnicodeCase::decode(text, i);
        UnicodeCase::encode(m_upper ? UnicodeCase::upper(c) : UnicodeCase::lower(c), out);
    }
    return out;
}

bool JetFormat::nullText(std::string &out) const
{
    // Only a number pattern with a fourth section has Null text. Its literals are joined and
    // placeholders dropped, so "0;-0;0;\"none\"" gives "none".
    if (m_kind != Kind::Number || m_sections.size() < 4)
        return false;
    out.clear();
    for (const auto &t : m_sections[3])
        out += t.type == Token::Literal ? t.text : "";
    return true;
}

std::string JetFormat::number(double x) const
{
    if (!std::isfinite(x))
        throw SqlError("Overflow");
    const auto usable
            = [this](std::size_t i) { return i < m_sections.size() && !m_sections[i].empty(); };
    // A negative value goes to the second section already negated, so that section shows no minus
    // of its own: "0.0;(0.0)" gives "(2.5)" for -2.5. An exact zero uses the third section. An
    // empty section counts as missing and falls back to the first, which adds a minus sign itself.
    if (x < 0 && usable(1))
        return numberSection(m_sections[1], -x, false);
    if (x == 0 && usable(2))
        return numberSection(m_sections[2], 0, false);
    return numberSection(m_sections[0], std::fabs(x), x < 0);
}

std::string JetFormat::numberSection(const Section &s, double x, bool negative) const
{
    // Where the parts of the pattern start: integer digits, fraction, exponent.
    std::size_t point = s.size(), exponent = s.size();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].type == Token::Point && point == s.size() && exponent == s.size())
            point = i;
        if (s[i].type == Token::Exponent && exponent == s.size())
            exponent = i;
    }
    const std::size_t intEnd = std::min(point, exponent);
    const auto isDigit
            = [](const Token &t) { return t.type == Token::Zero || t.type == Token::Hash; };

    int intPlaces = 0, minInt = 0, fracPlaces = 0, minFrac = 0, minExp = 0, percents = 0;
    bool group = false;
    int scaleCommas = 0;
    // intPlaces counts digit placeholders before the point. minInt counts from the first '0' on,
    // so "#,##0" gives 1 and "0#" gives 2. minFrac is the position of the last '0' after the
    // point, so "0.0#" gives fracPlaces 2 and minFrac 1. minExp counts the '0's after the
    // exponent.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Token &t = s[i];
        if (t.type == Token::Percent)
            ++percents;
        if (i < intEnd) {
            if (isDigit(t)) {
                ++intPlaces;
                if (t.type == Token::Zero || minInt > 0)
                    ++minInt;
            } else if (t.type == Token::Comma) {
                bool digitAfter = false;
                for (std::size_t j = i + 1; j < intEnd; ++j)
                    digitAfter = digitAfter || isDigit(s[j]);
                // between digits a comma groups thousands; at the end of the digits it scales
                if (digitAfter && intPlaces > 0)
                    group = true;
                else if (!digitAfter)
                    ++scaleCommas;
            }
        } else if (i > point && i < exponent && isDigit(t)) {
            ++fracPlaces;
            if (t.type == Token::Zero)
                minFrac = fracPlaces;
        } else if (i > exponent && t.type == Token::Zero) {
            ++minExp;
        }
    }
    // Each % anywhere in the section multiplies by 100.
    for (int i = 0; i < percents; ++i)
        x *= 100;
    for (int i = 0; i < scaleCommas; ++i)
        x /= 1000;
    if (!std::isfinite(x))
        throw SqlError("Overflow");

    Decimal d(x);
    int exp10 = 0;
    // Example: 12345 with "0.00E+00" has want 1, exp10 4 and point 1, and rounding to two places
    // gives 1.23E+04. For 9.996, rounding carries to "1" with point 2, so the exponent grows to 1
    // and the result is 1.00E+01.
    if (exponent < s.size() && !d.digits.empty()) {
        // the mantissa gets as many integer digits as the pattern has places (at least one)
        const int want = std::max(intPlaces, intEnd == point ? 0 : 1);
        exp10 = d.point - want;
        d.point = want;
        d.round(fracPlaces);
        if (d.point > want) { // 9.99 rounded up to 10.0
            exp10 += d.point - want;
            d.point = want;
        }
    } else {
        d.round(fracPlaces);
    }
    std::string whole = d.integer();
    // Zeros pad up to minInt. For 0.5, "0.00" gives "0.50", while "#.##" leaves the integer empty
    // and gives ".5".
    while (int(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    if (group)
        whole = grouped(whole);
    std::string frac = d.fraction(fracPlaces);
    // Fraction zeros beyond minFrac are dropped: "0.0#" shows 2.50 as "2.5" and 2.57 as "2.57".
    while (int(frac.size()) > minFrac && frac.back() == '0')
        frac.pop_back();

    // The minus sign is shown only when something is left after rounding, so -0.001 with "0.00"
    // gives "0.00".
    std::string out = negative && !d.digits.empty() ? "-" : "";
    // Integer places take the digits from the right; digits left over go to the first place.
    int place = 0;
    // extra counts the digits beyond the integer places. "12345" with "#0" has extra 3, so the
    // first place writes "1234" and the second "5". "5" with "##0" has extra -2, so the first two
    // places write nothing and the third writes '5'.
    const int extra = int(whole.size()) - intPlaces;
    bool wholeWritten = false;
    for (std::size_t i = 0; i < intEnd; ++i) {
        const Token &t = s[i];
        if (t.type == Token::Literal)
            out += t.text;
        else if (t.type == Token::Percent)
            out += '%';
        else if (isDigit(t)) {
            // Grouped digits are written whole at the first digit placeholder. Later placeholders
            // add nothing.
            if (group) {
                if (!wholeWritten)
                    out += whole;
            } else if (place == 0 && extra > 0) {
                out += whole.substr(0, std::size_t(extra) + 1);
            } else if (place + extra >= 0) {
                out += whole[std::size_t(place + extra)];
            }
            wholeWritten = true;
            ++place;
        }
    }
    if (!wholeWritten)
        out += whole; // no integer places (".##"): the integer digits still show
    std::string expText;
    if (exponent < s.size()) {
        // The exponent's magnitude, padded with zeros to the count of '0's after E.
        expText = std::to_string(exp10 < 0 ? -exp10 : exp10);
        while (int(expText.size()) < minExp)
            expText.insert(expText.begin(), '0');
    }
    std::size_t fracIndex = 0;
    bool expWritten = false;
    for (std::size_t i = intEnd; i < s.size(); ++i) {
        const Token &t = s[i];
        switch (t.type) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Percent:
            out += '%';
            break;
        case Token::Comma:
            break;
        case Token::Point:
            out += '.';
            break;
        case Token::Exponent:
            // E- shows a sign only for a negative exponent; E+ always shows one.
            out += t.text[0];
            if (exp10 < 0)
                out += '-';
            else if (t.text[1] == '+')
                out += '+';
            break;
        case Token::Zero:
        case Token::Hash:
            // Fraction placeholders take the fraction digits in order and write nothing once the
            // trimmed digits run out. Placeholders after the exponent write the whole exponent
            // text once.
            if (i < exponent) {
                if (fracIndex < frac.size())
                    out += frac[fracIndex];
                ++fracIndex;
            } else if (!expWritten) {
                out += expText;
                expWritten = true;
            }
            break;
        case Token::DatePart:
            break;
        }
    }
    return out;
}

std::string JetFormat::date(std::int64_t days, std::int64_t seconds, int firstDay,
                            int firstWeek) const
{
    int y = 0, m = 0, d = 0;
    JetCalendar::civilFromDays(days, y, m, d);
    // seconds counts from midnight and is split into hour, minute and second.
    const std::int64_t h = seconds / 3600, mi = seconds / 60 % 60, s = seconds % 60;
    // Names use this Sunday-based weekday. "w" instead counts from firstDay.
    const int wd = JetCalendar::weekday(days); // Sunday = 1
    // Composite codes format a fixed pattern with a new JetFormat. Because that one has no
    // designator, its hours show on the 24-hour clock.
    const auto sub = [&](std::string_view pattern) {
        return JetFormat(pattern).date(days, seconds, firstDay, firstWeek);
    };
    std::string out;
    // parseDate builds exactly one section, so only the first is read.
    for (const Token &t : m_sections.front()) {
        if (t.type == Token::Literal) {
            out += t.text;
            continue;
        }
        const std::string &c = t.text;
        if (c == "d")
            out += std::to_string(d);
        else if (c == "dd")
            out += twoDigits(d);
        else if (c == "ddd")
            out += std::string(dayNames[wd - 1]).substr(0, 3);
        else if (c == "dddd" || c == "aaaa")
            out += dayNames[wd - 1];
        else if (c == "ddddd")
            out += sub(shortDate);
        else if (c == "dddddd")
            out += sub(longDate);
        else if (c == "w")
            out += std::to_string(JetCalendar::weekday(days, firstDay));
        else if (c == "ww")
            out += std::to_string(JetCalendar::weekOfYear(days, firstDay, firstWeek));
        else if (c == "m")
            out += std::to_string(m);
        else if (c == "mm")
            out += twoDigits(m);
        else if (c == "mmm")
            out += std::string(monthNames[m - 1]).substr(0, 3);
        else if (c == "mmmm" || c == "oooo")
            out += monthNames[m - 1];
        else if (c == "q")
            out += std::to_string((m - 1) / 3 + 1);
        else if (c == "y")
            out += std::to_string(days - JetCalendar::daysFromCivil(y, 1, 1) + 1);
        else if (c == "yy")
            out += twoDigits(y);
        else if (c == "yyyy")
            out += std::to_string(y);
        else if (c == "h" || c == "hh") {
            // In twelve-hour mode, hours 0 and 12 show as 12 and hour 13 shows as 1.
            const std::int64_t shown = m_twelveHour ? (h % 12 == 0 ? 12 : h % 12) : h;
            out += c == "h" ? std::to_string(shown) : twoDigits(shown);
        } else if (c == "n")
            out += std::to_string(mi);
        else if (c == "nn")
            out += twoDigits(mi);
        else if (c == "s")
            out += std::to_string(s);
        else if (c == "ss")
            out += twoDigits(s);
        else if (c == "ttttt")
            out += sub(longTime);
        else if (c == "c") {
            // General Date: the date unless it is day zero, the time unless it is midnight
            const bool hasDate = days != JetCalendar::daysFromCivil(1899, 12, 30);
            // At day zero with seconds 0, "c" writes only "00:00:00". At midnight on any other day
            // it writes only the date.
            if (hasDate)
                out += sub(shortDate);
            if (seconds != 0 || !hasDate)
                out += (hasDate ? " " : "") + sub(longTime);
        } else if (c == "AM/PM" || c == "AMPM")
            out += h < 12 ? "AM" : "PM";
        else if (c == "am/pm" || c == "ampm")
            out += h < 12 ? "am" : "pm";
        else if (c == "A/P")
            out += h < 12 ? "A" : "P";
        else if (c == "a/p")
            out += h < 12 ? "a" : "p";
    }
    return out;
}

} // namespace ko::jet
