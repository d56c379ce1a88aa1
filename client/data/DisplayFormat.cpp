/*
 * Formats doubles through "#,0.00"-style patterns and reads such text back. formatFloat splits the
 * pattern into sections on unquoted ';', parses a section into placeholder counts and literal
 * prefix and suffix, then rounds the value as a decimal digit string and renders it. It rounds by
 * the positive section first to decide whether the value shows as zero, and only then picks the
 * zero or negative section. editFormatOf and readNumber work on the plain text alone.
 */
#include "client/data/DisplayFormat.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ko::client {

namespace {

/// One section of a format: its placeholders and the literal text around them.
struct Section
{
    std::string prefix, suffix;
    int minInt = 0; // '0' placeholders before the decimal point
    int minDec = 0; // decimals always shown (up to the last '0' after the point)
    int maxDec = 0; // decimals shown at most
    bool thousands = false;
};

// Quote characters stay in each section's text so parseSection can still tell quoted literals. A
// ';' inside quotes does not split. An empty format yields one empty section.
std::vector<std::string> splitSections(std::string_view format)
{
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            // Only the quote that opened closes, so a ' inside "..." is literal.
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Example "#,0.00": the leading '#' adds nothing, ',' sets thousands, '0' makes minInt 1, and the
// two '0' after '.' make maxDec and minDec 2.
Section parseSection(const std::string &text)
{
    Section s;
    bool inNumber = false, seenPoint = false, done = false;
    char quote = 0;
    for (char c : text) {
        // Quoted text before the number goes to the prefix and quoted text after it to the suffix.
        std::string &literal = done ? s.suffix : s.prefix;
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                literal += c;
            continue;
        }
        const bool placeholder = c == '0' || c == '#';
        // '.' and ',' count only once a placeholder has started, so a '.' before any '0' or '#' is
        // literal text.
        if (!done && (placeholder || (inNumber && (c == '.' || c == ',')))) {
            inNumber = true;
            if (c == '.') {
                seenPoint = true;
            } else if (c == ',') {
                s.thousands = true;
            } else if (seenPoint) {
                ++s.maxDec;
                if (c == '0')
                    s.minDec = s.maxDec;
            } else if (c == '0' || s.minInt > 0) {
                ++s.minInt;
            }
            continue;
        }
        // After the first character past the number, every later character, placeholders included,
        // is suffix.
        if (inNumber)
            done = true;
        if (c == '"' || c == '\'')
            quote = c;
        else
            (done ? s.suffix : s.prefix) += c;
    }
    return s;
}

/// |value| rounded half away from zero to `decimals`, as integer and fraction digits. Works on
/// the 15 significant digits a double holds, so 1.005 rounds to 1.01 as written.
void roundedDigits(double value, int decimals, std::string &intPart, std::string &fracPart)
{
    char buf[64];
    // One digit before the point and 14 after give 15 significant digits. 1.005 prints as
    // 1.00500000000000e+00: digits "100500000000000", exponent 0.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    for (const char *p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    int exponent = std::atoi(std::strchr(buf, 'e') + 1); // value = d.ddd × 10^exponent
    int intCount = exponent + 1;                         // digits before the point
    // For 0.004 the exponent is -3. Two zeros are put in front so that the digit string starts at
    // the decimal point.
    if (intCount < 0) {
        digits.insert(0, std::size_t(-intCount), '0');
        intCount = 0;
    }
    const int keep = intCount + decimals;
    if (keep < int(digits.size())) {
        // With 1.005 and 2 decimals, keep is 3. digits[3] is '5', so "100" becomes "101": integer
        // "1", fraction "01".
        const bool up = keep >= 0 && digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(std::max(keep, 0)));
        // i reaching -1 means every kept digit was 9. 9.996 with 2 decimals gives "999", which
        // becomes "000" and then "1000", so the integer part is "10".
        for (int i = keep - 1; up && i >= -1; --i) {
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++intCount;
                break;
            }
            if (digits[std::size_t(i)] == '9') {
                digits[std::size_t(i)] = '0';
            } else {
                ++digits[std::size_t(i)];
                break;
            }
        }
    }
    // Pads with zeros when the value has fewer significant digits than positions, as 1e20 does.
    digits.resize(std::size_t(intCount + decimals), '0');
    intPart = digits.substr(0, std::size_t(intCount));
    fracPart = digits.substr(std::size_t(intCount));
    const auto nonZero = intPart.find_first_not_of('0');
    // Leading zeros are dropped, so 0.5 has an empty integer part and a "#" format shows zero as
    // empty text. render pads back to minInt.
    intPart = nonZero == std::string::npos ? "" : intPart.substr(nonZero);
}

// Puts a comma before each digit whose remaining count is a multiple of 3: "1234567" becomes
// "1,234,567".
std::string groupThousands(const std::string &digits)
{
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string render(const Section &s, const std::string &intDigits, std::string frac)
{
    std::string integer = intDigits;
    if (int(integer.size()) < s.minInt)
        integer.insert(0, std::size_t(s.minInt - int(integer.size())), '0');
    // Trailing zeros beyond minDec go. "#,0.##" with 1234.5 gives fraction "50", then "5", then
    // "1,234.5".
    while (int(frac.size()) > s.minDec && frac.back() == '0')
        frac.pop_back();
    std::string out = s.prefix + (s.thousands ? groupThousands(integer) : integer);
    // The point appears only when fraction digits remain.
    if (!frac.empty())
        out += '.' + frac;
    return out + s.suffix;
}

} // namespace

std::string DisplayFormat::formatFloat(std::string_view format, double value)
{
    // Infinite and NaN values bypass the format.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    const std::vector<std::string> sections = splitSections(format);
    const Section positive = parseSection(sections[0]);
    std::string intDigits, frac;
    roundedDigits(value, positive.maxDec, intDigits, frac);
    const bool zero = intDigits.empty() && frac.find_first_not_of('0') == std::string::npos;
    // -0.004 with "0.00;;'zero'" rounds to zero under the positive section, so the zero section is
    // used.
    if (zero && sections.size() > 2 && !sections[2].empty()) {
        const Section z = parseSection(sections[2]);
        roundedDigits(0, z.maxDec, intDigits, frac);
        return render(z, intDigits, frac);
    }
    // A negative value that rounds to zero shows without a sign when there is no zero section.
    if (value >= 0 || zero)
        return render(positive, intDigits, frac);
    if (sections.size() > 1 && !sections[1].empty()) {
        const Section negative = parseSection(sections[1]);
        // The negative section rounds |value| by its own decimals, and any minus sign comes only
        // from its literal text.
        roundedDigits(value, negative.maxDec, intDigits, frac);
        return render(negative, intDigits, frac);
    }
    // Without a negative section, the minus goes in front of the positive section's prefix.
    return "-" + render(positive, intDigits, frac);
}

// Every comma goes, those inside quoted text too.
std::string DisplayFormat::editFormatOf(std::string_view displayFormat)
{
    std::string out;
    for (char c : displayFormat)
        if (c != ',')
            out += c;
    return out;
}

bool DisplayFormat::readNumber(std::string_view text, double &value)
{
    std::string plain;
    for (char c : text)
        if (c != ',' && c != ' ')
            plain += c;
    if (plain.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(plain.c_str(), &end);
    // strtod must consume the whole text. ERANGE and non-finite results such as "inf" are refused,
    // and value is left unchanged on failure.
    if (*end != 0 || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace ko::client
