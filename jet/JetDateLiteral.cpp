/*
 * Turns the text of a Jet date literal into the stored form "YYYY-MM-DD HH:MM:SS". split breaks
 * the text into numbers, words and separators. takeTime cuts any time off the end of that list.
 * What is left is tried first as a numeric date, then as a date with a month name, and each
 * reading must pass validDate. When no date is left but a time was read, the day stays at
 * 1899-12-30.
 */
#include "jet/JetDateLiteral.h"

#include "jet/JetTokenizer.h"

#include <array>
#include <cstdio>
#include <vector>

namespace ko::jet {

namespace {

// One token: a run of at most four digits with its value, a run of ASCII letters, or one separator
// character.
struct Part
{
    enum Kind { Number, Word, Separator } kind;
    std::string_view text;
    int number = 0;
};

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Fails on any character other than digits, letters, blank, comma and - / . :, and fails once more
// than 16 parts are collected. Blanks and commas are dropped, so "Jan 5, 2024" gives Word, Number,
// Number.
bool split(std::string_view s, std::vector<Part> &parts)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            int n = 0;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                // A fifth digit in a run fails the whole literal, which also keeps n well inside
                // int.
                if (i - start >= 4)
                    return false;
                n = n * 10 + (s[i++] - '0');
            }
            parts.push_back({Part::Number, s.substr(start, i - start), n});
        } else if (isAlpha(c)) {
            while (i < s.size() && isAlpha(s[i]))
                ++i;
            parts.push_back({Part::Word, s.substr(start, i - start)});
        } else if (c == ' ' || c == ',') {
            ++i; // blanks and commas only separate
        } else if (c == '-' || c == '/' || c == '.' || c == ':') {
            parts.push_back({Part::Separator, s.substr(i++, 1)});
        } else {
            return false;
        }
        if (parts.size() > 16)
            return false;
    }
    return true;
}

// Returns 1–12 for a prefix of at least three letters of an English month name, ignoring case, or
// 0 when none matches. Names are tried in order, so "mar" gives 3 (March before May), "Septem"
// gives 9 and "ma" gives 0.
int monthFromName(std::string_view w)
{
    static const std::array<std::string_view, 12> names
            = {"january", "february", "march",     "april",   "may",      "june",
               "july",    "august",   "september", "october", "november", "december"};
    if (w.size() < 3)
        return 0;
    for (std::size_t m = 0; m < names.size(); ++m) {
        if (w.size() > names[m].size())
            continue;
        if (equalsIgnoreCase(w, names[m].substr(0, w.size())))
            return int(m) + 1;
    }
    return 0;
}

bool validDate(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years below 100 are rejected, so one- and two-digit years must pass through fullYear first.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Three or four digits are taken as written; one or two pivot at 30, so "29" gives 2029 and "30"
// gives 1930.
int fullYear(const Part &p)
{
    if (p.text.size() > 2)
        return p.number;
    return p.number < 30 ? 2000 + p.number : 1900 + p.number;
}

/// Takes "h:mm[:ss] [AM|PM]" off the end of parts.
bool takeTime(std::vector<Part> &parts, int &h, int &mi, int &s)
{
    h = mi = s = 0;
    std::size_t colon = 0;
    // The number before the first colon starts the time, and every part from there to the end
    // belongs to the time, so the date must come first.
    while (colon < parts.size() && parts[colon].text != ":")
        ++colon;
    if (colon == parts.size())
        return true;
    if (colon == 0 || parts[colon - 1].kind != Part::Number)
        return false;
    const std::size_t first = colon - 1;
    std::vector<Part> time(parts.begin() + long(first), parts.end());
    parts.resize(first);
    // A separator left at the end of the date, as in "1/2/2024-10:30", fails the literal.
    if (!parts.empty() && parts.back().kind == Part::Separator)
        return false;
    int ampm = 0;
    if (!time.empty() && time.back().kind == Part::Word) {
        if (equalsIgnoreCase(time.back().text, "am"))
            ampm = 1;
        else if (equalsIgnoreCase(time.back().text, "pm"))
            ampm = 2;
        else
            return false;
        time.pop_back();
    }
    // Once AM/PM is gone, the time must be exactly h : mm or h : mm : ss, five parts at most.
    const bool hasSeconds = time.size() == 5;
    if ((time.size() != 3 && !hasSeconds) || time[2].kind != Part::Number
        || (hasSeconds && (time[3].text != ":" || time[4].kind != Part::Number)))
        return false;
    h = time[0].number;
    mi = time[2].number;
    s = hasSeconds ? time[4].number : 0;
    if (ampm != 0) {
        if (h < 1 || h > 12)
            return false;
        // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        h = (h % 12) + (ampm == 2 ? 12 : 0);
    }
    return h <= 23 && mi <= 59 && s <= 59;
}

bool numericDate(const std::vector<Part> &p, int &y, int &m, int &d)
{
    // Needs Number, Separator, Number, Separator, Number, with both separators the same character.
    if (p.size() != 5 || p[1].kind != Part::Separator || p[3].kind != Part::Separator
        || p[1].text != p[3].text || p[0].kind != Part::Number || p[2].kind != Part::Number
        || p[4].kind != Part::Number)
        return false;
    if (p[0].text.size() == 4) { // ISO order; Jet does not swap here
        y = p[0].number, m = p[2].number, d = p[4].number;
        return validDate(y, m, d);
    }
    // Otherwise the order is month/day/year. "13/1/24" fails as month 13, but the day/month
    // reading is valid, so the swap gives 2024-01-13.
    y = fullYear(p[4]), m = p[0].number, d = p[2].number;
    if (!validDate(y, m, d) && validDate(y, d, m))
        std::swap(m, d);
    return validDate(y, m, d);
}

// With separators ignored, needs a month name and a day number in either order, then a year, as in
// "Jan 5 2024" or "5-Jan-24".
bool namedDate(const std::vector<Part> &p, int &y, int &m, int &d)
{
    std::vector<Part> q;
    for (const auto &part : p)
        if (part.kind != Part::Separator)
            q.push_back(part);
    if (q.size() != 3 || q[2].kind != Part::Number)
        return false;
    if (q[0].kind == Part::Word && q[1].kind == Part::Number)
        m = monthFromName(q[0].text), d = q[1].number;
    else if (q[0].kind == Part::Number && q[1].kind == Part::Word)
        m = monthFromName(q[1].text), d = q[0].number;
    else
        return false;
    y = fullYear(q[2]);
    return validDate(y, m, d);
}

} // namespace

bool JetDateLiteral::parse(std::string_view text, std::string &out)
{
    // Longer text is refused before it is split.
    if (text.size() > 64)
        return false;
    std::vector<Part> parts;
    int h = 0, mi = 0, s = 0;
    if (!split(text, parts) || !takeTime(parts, h, mi, s))
        return false;
    int y = 1899, m = 12, d = 30; // Jet's day zero, for a time alone
    if (!parts.empty() && !numericDate(parts, y, m, d) && !namedDate(parts, y, m, d))
        return false;
    // Text that yields no parts and has no colon, such as "" or " , ", is not a date.
    if (parts.empty() && text.find(':') == std::string_view::npos)
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
    out = buf;
    return true;
}

} // namespace ko::jet
