/*
 * Adds to an SQLite connection the scalar functions, aggregates and collation through which
 * statements rewritten from Jet SQL get Jet's results for conversions, text handling, LIKE, dates
 * and Format. Each callback reads its sqlite3_value arguments, usually answers NULL when a
 * required argument is NULL, turns numbers and text into doubles through numberArg's strict rule,
 * and sets either one result or an error carrying Jet's message. Dates pass between SQL and the
 * callbacks as "YYYY-MM-DD HH:MM:SS" text or as Jet serial numbers. Inside, they are a Stamp of
 * days since 1970 and seconds in the day, and only years 100 to 9999 are accepted in results. Text
 * is counted in UTF-8 characters, not bytes. prepareJetConnection must run before any statement
 * that calls these names.
 */
#include "jet/SqliteJetFunctions.h"

#include "jet/JetCalendar.h"
#include "jet/JetDateLiteral.h"
#include "jet/JetFormat.h"
#include "jet/UnicodeCase.h"
#include "shared/Error.h"
#include "shared/Value.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ko::jet {

namespace {

// ---- values ------------------------------------------------------------------------------

std::string_view textOf(sqlite3_value *v)
{
    const unsigned char *t = sqlite3_value_text(v);
    // A NULL value has no text pointer and yields an empty view. The byte count is read after the
    // text so that it measures the UTF-8 form.
    const int n = sqlite3_value_bytes(v);
    return t ? std::string_view(reinterpret_cast<const char *>(t), std::size_t(n))
             : std::string_view();
}

void resultText(sqlite3_context *ctx, const std::string &s)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since s is destroyed once the caller returns.
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Callers pass argc, or a smaller count so that later optional arguments may be NULL, as
// fnDateDiff does with 3.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

/// A strict number: the whole text (blanks around allowed) must be one.
std::optional<double> strictNumber(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // Blank-only text is no number, and text longer than 100 characters is refused before it is
    // copied.
    if (s.empty() || s.size() > 100)
        return std::nullopt;
    const std::string copy(s);
    char *end = nullptr;
    const double d = std::strtod(copy.c_str(), &end);
    // " 12.5 " gives 12.5 and "1e3" gives 1000. "12abc" stops strtod early and fails, "0x10" and
    // "inf" are caught by the letter check, and text that overflows is caught as infinite.
    if (end != copy.c_str() + copy.size() || !std::isfinite(d)
        || copy.find_first_of("xXnN") != std::string::npos) // no hex floats, nan or inf
        return std::nullopt;
    return d;
}

/// The argument as a number; false (with an error set) when it is none.
bool numberArg(sqlite3_context *ctx, sqlite3_value *v, double &out)
{
    switch (sqlite3_value_type(v)) {
    // Stored numbers are taken as they are and text must pass strictNumber. NULL or a blob falls
    // through to Type mismatch, so callers test for NULL first wherever NULL should give NULL.
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        if (auto d = strictNumber(textOf(v))) {
            out = *d;
            return true;
        }
        break;
    default:
        break;
    }
    sqlite3_result_error(ctx, "Type mismatch", -1);
    return false;
}

/// Integers stay integers when they fit, as Jet shows them without decimals.
void resultNumber(sqlite3_context *ctx, double d)
{
    if (!std::isfinite(d)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return;
    }
    // Whole values below 9e15 in magnitude, where a double still holds every integer, go out as
    // integers: 3.0 is returned as 3, while 2.5 stays a double. Infinities and NaN are reported as
    // Overflow.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, std::int64_t(d));
    else
        sqlite3_result_double(ctx, d);
}

// Rounds through the floor and the fractional part: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor
// -3 and gives -2. Other fractions go to the nearer whole number.
double roundHalfEven(double x)
{
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    // fmod keeps the sign, so an odd negative floor gives -1 rather than 1 and is still treated as
    // odd.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

/// x rounded half to even to `places` decimals, as written: values a hair off the half (2.675
/// is 2.67499… in binary) count as the half.
double roundPlaces(double x, int places)
{
    const double scale = std::pow(10.0, places);
    const double scaled = x * scale;
    // Past 1e17 a double has no fraction left to round, and an infinite product cannot be rounded,
    // so in both cases x is returned unchanged.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e17)
        return x;
    double r = std::nearbyint(scaled);
    const double frac = scaled - std::floor(scaled);
    // Traced for 2.675 to 2 places: it scales to 267.4999…, which nearbyint takes to 267. Its
    // fraction is within 1e-9 of 0.5, though, so it is rounded as 267.5 to the even 268, giving
    // 2.68.
    if (std::fabs(frac - 0.5) < 1e-9)
        r = roundHalfEven(std::floor(scaled) + 0.5);
    return r / scale;
}

// Whole numbers below 1e15 print with no decimal point. Others use 15 significant digits, so 0.1 +
// 0.2 prints as 0.3 and 1e20 as 1e+20.
std::string numberText(double d)
{
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return std::to_string(std::int64_t(d));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

/// The display text of any value, as Jet's & and CStr write it.
std::string displayText(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB: {
        // A blob's bytes are returned as they are, with no check that they form valid characters.
        const void *b = sqlite3_value_blob(v);
        return b ? std::string(static_cast<const char *>(b), std::size_t(sqlite3_value_bytes(v)))
                 : std::string();
    }
    default: {
        const std::string_view t = textOf(v);
        return std::string(t);
    }
    }
}

// ---- UTF-8 -------------------------------------------------------------------------------

/// Character boundaries: a continuation byte belongs to the character before it, so that
/// invalid sequences never split or overrun.
std::vector<std::size_t> charStarts(std::string_view s)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 || starts.empty())
            starts.push_back(i);
    return starts;
}

// Maps each decoded code point through upper or lower and re-encodes only those that change, so
// text with nothing to change comes back byte for byte.
std::string mapCase(std::string_view s, char32_t (*map)(char32_t))
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t cp = UnicodeCase::decode(s, i);
        const char32_t mapped = map(cp);
        if (mapped == cp)
            out.append(s.substr(start, i - start)); // keeps invalid bytes as they were
        else
            UnicodeCase::encode(mapped, out);
    }
    return out;
}

/// The text's characters, case-folded unless `exact`.
std::vector<char32_t> codePoints(std::string_view s, bool exact = false)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = UnicodeCase::decode(s, i);
        out.push_back(exact ? c : UnicodeCase::fold(c));
    }
    return out;
}

// ---- dates -------------------------------------------------------------------------------

struct Stamp
{
    std::int64_t days = 0;    ///< since 1970-01-01
    std::int64_t seconds = 0; ///< within the day
};

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    return JetCalendar::daysFromCivil(y, m, d);
}

void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    JetCalendar::civilFromDays(z, y, m, d);
}

const std::int64_t dayZero = daysFromCivil(1899, 12, 30); // Jet's date 0
// resultStamp rejects any result outside 0100-01-01 to 9999-12-31.
const std::int64_t minDay = daysFromCivil(100, 1, 1);
const std::int64_t maxDay = daysFromCivil(9999, 12, 31);

// Tries the normalised stored form first, then a Jet date literal. Either one leaves norm in the
// YYYY-MM-DD HH:MM:SS layout that the fixed positions below read.
std::optional<Stamp> parseStamp(std::string_view s)
{
    std::string norm;
    if (!normaliseDateText(s, norm) && !JetDateLiteral::parse(s, norm))
        return std::nullopt;
    const auto num = [&](std::size_t pos, std::size_t len) {
        return std::atoi(norm.substr(pos, len).c_str());
    };
    Stamp st;
    st.days = daysFromCivil(num(0, 4), unsigned(num(5, 2)), unsigned(num(8, 2)));
    st.seconds = num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2);
    return st;
}

std::optional<Stamp> fromSerial(double serial)
{
    // Beyond ±3e6 days the date is far past year 9999, and the limit keeps the conversions to
    // integers in range.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return std::nullopt;
    // 2.5 gives dayZero + 2, which is 1900-01-01, plus 43200 seconds, noon. A fraction that rounds
    // up to 86400 seconds moves on to midnight of the next day.
    const double whole = std::floor(serial);
    Stamp st;
    st.days = dayZero + std::int64_t(whole);
    st.seconds = std::int64_t(std::llround((serial - whole) * 86400.0));
    if (st.seconds >= 86400)
        st.days += 1, st.seconds -= 86400;
    return st;
}

/// A date argument: stored text, any text Jet reads as a date, or a serial number.
std::optional<Stamp> dateArg(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return fromSerial(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return parseStamp(textOf(v));
    default:
        // NULL and blobs are no date. Callers turn that into NULL or Type mismatch.
        return std::nullopt;
    }
}

bool inRange(const Stamp &s)
{
    return s.days >= minDay && s.days <= maxDay;
}

std::string stampText(const Stamp &s)
{
    // Writes the stamp back in the stored layout, so any of these functions can read the result
    // again.
    int y = 0, m = 0, d = 0;
    civilFromDays(s.days, y, m, d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, int(s.seconds / 3600),
                  int(s.seconds / 60 % 60), int(s.seconds % 60));
    return buf;
}

void resultStamp(sqlite3_context *ctx, const Stamp &s)
{
    // Out-of-range days, including the maxDay + 1 marker from addMonths, become Date out of range
    // rather than text with a year that is not four digits.
    if (!inRange(s)) {
        sqlite3_result_error(ctx, "Date out of range", -1);
        return;
    }
    resultText(ctx, stampText(s));
}

// Works on a month count, year * 12 + month - 1, so month arithmetic carries into the year. A
// count outside years 0..10000 returns maxDay + 1, which resultStamp rejects.
Stamp addMonths(Stamp s, std::int64_t months)
{
    int y = 0, m = 0, d = 0;
    civilFromDays(s.days, y, m, d);
    std::int64_t total = std::int64_t(y) * 12 + (m - 1) + months;
    if (total < 0 || total > 12 * 10000)
        return Stamp{maxDay + 1, 0};
    // 2024-01-31 plus 1 gives a total of 24289, so year 2024 and month 2. 2024 is a leap year, so
    // the day becomes min(31, 29), giving 2024-02-29.
    const int ny = int(total / 12), nm = int(total % 12) + 1;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0;
    const int last = lengths[nm - 1] + (nm == 2 && leap ? 1 : 0);
    s.days = daysFromCivil(ny, unsigned(nm),
                           unsigned(std::min(d, last))); // Jan 31 + 1 month: Feb 28
    return s;
}

int weekday(std::int64_t days, int firstDay = 1)
{
    return JetCalendar::weekday(days, firstDay);
}

std::string lowerInterval(sqlite3_value *v)
{
    // Only the first 8 bytes are kept and their ASCII letters lowered, so "YYYY" and "yyyy" both
    // match.
    std::string s(textOf(v).substr(0, 8));
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// ---- scalar functions --------------------------------------------------------------------

void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // NULL parts are skipped, and the result is NULL only when every part is NULL or there are
    // none, so 1 & Null & "a" gives "1a". The size is checked after each part, and output past
    // 100,000,000 bytes is reported as too big.
    bool allNull = true;
    std::string out;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        allNull = false;
        out += displayText(argv[i]);
        if (out.size() > 100'000'000) {
            sqlite3_result_error_toobig(ctx);
            return;
        }
    }
    if (allNull)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, out);
}

void fnCint(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    if (!numberArg(ctx, argv[0], d))
        return;
    const double r = roundHalfEven(d);
    if (std::fabs(r) > 9.2e18)
        return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int64(ctx, std::int64_t(r));
}

void fnCdbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    // Text must be entirely a number, so "1.5" passes but "1.5x" is Type mismatch. The result is a
    // double even for 2.
    if (numberArg(ctx, argv[0], d))
        sqlite3_result_double(ctx, d);
}

void fnCbool(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Text "true" or "false" in any case maps directly. Anything else must be a number, with
    // non-zero giving -1: "TRUE" and "2" give -1, while "abc" is Type mismatch.
    const std::string_view t = textOf(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (t.size() == 4 && sqlite3_strnicmp(t.data(), "true", 4) == 0)
            return sqlite3_result_int(ctx, -1);
        if (t.size() == 5 && sqlite3_strnicmp(t.data(), "false", 5) == 0)
            return sqlite3_result_int(ctx, 0);
    }
    double d = 0;
    if (numberArg(ctx, argv[0], d))
        sqlite3_result_int(ctx, d != 0 ? -1 : 0);
}

void fnCstr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Uses displayText, so a float 2.0 prints as "2" and a blob's bytes pass through as text.
    resultText(ctx, displayText(argv[0]));
}

void fnStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Str(5) gives " 5", Str(0) gives " 0" and Str(-5) gives "-5".
    double d = 0;
    if (!numberArg(ctx, argv[0], d))
        return;
    resultText(ctx, (d >= 0 ? " " : "") + numberText(d)); // Str leaves room for the sign
}

/// Val: reads a number from the start, ignoring blanks anywhere, stopping at anything else.
void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return resultNumber(ctx, sqlite3_value_double(argv[0]));
    const std::string_view s = textOf(argv[0]);
    std::string digits;
    bool dot = false, exp = false;
    // Collects at most 400 characters. A sign is taken only at the start or right after the
    // exponent mark, one point only before any exponent, and d or D counts as the exponent letter.
    // For example, " 1 2.5d2x" collects "12.5e2", which is 1250.
    for (std::size_t i = 0; i < s.size() && digits.size() < 400; ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        const bool signOk = digits.empty() || digits.back() == 'e';
        if (c >= '0' && c <= '9')
            digits += c;
        else if ((c == '-' || c == '+') && signOk)
            digits += c;
        else if (c == '.' && !dot && !exp)
            digits += c, dot = true;
        else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && !exp && !digits.empty())
            digits += 'e', exp = true;
        else
            break;
    }
    char *end = nullptr;
    // Text with no number, such as "abc" or "", leaves digits empty and strtod gives 0. A trailing
    // "e" or sign is left unread.
    double d = std::strtod(digits.c_str(), &end);
    if (!std::isfinite(d))
        return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_double(ctx, d);
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double x = 0, places = 0;
    if (!numberArg(ctx, argv[0], x) || (argc > 1 && !numberArg(ctx, argv[1], places)))
        return;
    // Places outside 0..15 raise Invalid procedure call.
    if (places < 0 || places > 15)
        return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    // With no places the result goes through resultNumber, so Round(2.5) is the integer 2. With
    // places it is a double, so Round(2.675, 2) is 2.68.
    if (places == 0) {
        const double r = roundHalfEven(x);
        return resultNumber(ctx, r);
    }
    sqlite3_result_double(ctx, roundPlaces(x, int(places)));
}

void fnInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    // Int rounds down and Fix rounds toward zero: Int(-2.5) is -3 and Fix(-2.5) is -2. Both return
    // whole results as integers.
    if (numberArg(ctx, argv[0], d))
        resultNumber(ctx, std::floor(d));
}

void fnFix(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    if (numberArg(ctx, argv[0], d))
        resultNumber(ctx, std::trunc(d));
}

void fnSqr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    if (!numberArg(ctx, argv[0], d))
        return;
    // A negative argument is refused, so no NaN reaches SQLite.
    if (d < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    sqlite3_result_double(ctx, std::sqrt(d));
}

void fnPow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    double a = 0, b = 0;
    if (!numberArg(ctx, argv[0], a) || !numberArg(ctx, argv[1], b))
        return;
    const double r = std::pow(a, b);
    // NaN comes from a negative base raised to a fractional power, such as (-8) ^ 0.5. An infinite
    // result reaches resultNumber and is reported as Overflow.
    if (std::isnan(r))
        return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    resultNumber(ctx, r);
}

/// A character count argument: false (error set) when negative or not a number.
bool countArg(sqlite3_context *ctx, sqlite3_value *v, std::size_t &out, bool oneBased)
{
    double d = 0;
    if (!numberArg(ctx, v, d))
        return false;
    // The count is rounded half to even first, so 2.5 characters means 2, and a one-based position
    // must be at least 1. Counts above 2e9 are capped there so the conversion to size_t stays in
    // range.
    d = roundHalfEven(d);
    if (d < (oneBased ? 1 : 0)) {
        sqlite3_result_error(ctx, "Invalid procedure call", -1);
        return false;
    }
    out = d > 2e9 ? std::size_t(2e9) : std::size_t(d);
    return true;
}

void resultChars(sqlite3_context *ctx, std::string_view s, std::size_t from, std::size_t count)
{
    // from and count are in characters. A start past the end gives empty text, and a count past
    // the end stops at the end. "héllo" from 1 with count 2 is "él", bytes 1 up to 4.
    const std::vector<std::size_t> starts = charStarts(s);
    if (from >= starts.size())
        return resultText(ctx, std::string());
    const std::size_t begin = starts[from];
    const std::size_t last = from + count;
    const std::size_t end = last >= starts.size() ? s.size() : starts[last];
    resultText(ctx, std::string(s.substr(begin, end - begin)));
}

void fnLeft(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // These functions are registered for any argument count, so the count is checked here.
    // Left("abc", 5) is "abc".
    if (argc != 2)
        return sqlite3_result_error(ctx, "Left expects two arguments", -1);
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::size_t n = 0;
    if (countArg(ctx, argv[1], n, false))
        resultChars(ctx, textOf(argv[0]), 0, n);
}

void fnRight(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 2)
        return sqlite3_result_error(ctx, "Right expects two arguments", -1);
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::size_t n = 0;
    if (!countArg(ctx, argv[1], n, false))
        return;
    const std::string_view s = textOf(argv[0]);
    const std::size_t chars = charStarts(s).size();
    // Right("abc", 2) has 3 characters and starts at index 1, giving "bc". A count at or past the
    // length gives the whole text.
    resultChars(ctx, s, n >= chars ? 0 : chars - n, n);
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 2 && argc != 3)
        return sqlite3_result_error(ctx, "Mid expects two or three arguments", -1);
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Without a length, n is half the size_t range, so Mid runs to the end. start is one-based and
    // already checked to be at least 1 before the subtraction, so Mid("abcdef", 2, 3) is "bcd".
    std::size_t start = 0, n = std::size_t(-1) / 2;
    if (!countArg(ctx, argv[1], start, true) || (argc == 3 && !countArg(ctx, argv[2], n, false)))
        return;
    resultChars(ctx, textOf(argv[0]), start - 1, n);
}

/// InStr([start,] text, sought[, compare]): compare 0 matches exactly, 1 ignores case, as
/// does a query without it.
void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2 || argc > 4)
        return sqlite3_result_error(ctx, "InStr expects two to four arguments", -1);
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::size_t start = 1;
    if (argc >= 3 && !countArg(ctx, argv[0], start, true))
        return;
    bool exact = false;
    if (argc == 4) {
        double compare = 0;
        if (!numberArg(ctx, argv[3], compare))
            return;
        if (compare != 0 && compare != 1 && compare != 2)
            return sqlite3_result_error(ctx, "Invalid procedure call", -1);
        exact = compare == 0;
    }
    // With two arguments they are the text and the sought text. With three or four the first is
    // the start, so the text moves to index 1.
    const int text = argc == 2 ? 0 : 1;
    const auto hay = codePoints(textOf(argv[text]), exact);
    const auto needle = codePoints(textOf(argv[text + 1]), exact);
    // A start one past the last character still allows a match of empty sought text. Any later
    // start gives 0.
    if (start > hay.size() + 1)
        return sqlite3_result_int(ctx, 0);
    if (needle.empty())
        return sqlite3_result_int64(ctx, std::int64_t(start));
    // Positions are one-based characters. InStr("abcabc", "C") folds case and gives 3, while
    // InStr(4, "abcabc", "c") gives 6.
    for (std::size_t i = start - 1; i + needle.size() <= hay.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + long(i)))
            return sqlite3_result_int64(ctx, std::int64_t(i + 1));
    sqlite3_result_int(ctx, 0);
}

/// Replace(text, find, with[, start[, count[, compare]]]): the text from `start` on, with at
/// most `count` (-1: every) occurrences replaced; compare 0 (the default) matches exactly.
void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3 || argc > 6)
        return sqlite3_result_error(ctx, "Replace expects three to six arguments", -1);
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::size_t start = 1;
    double count = -1, compare = 0;
    if ((argc > 3 && !countArg(ctx, argv[3], start, true))
        || (argc > 4 && !numberArg(ctx, argv[4], count))
        || (argc > 5 && !numberArg(ctx, argv[5], compare)))
        return;
    // A count of -1 means every occurrence and anything below -1 is refused. Compare 0 matches
    // exactly, while 1 and 2 ignore case.
    if (count < -1 || (compare != 0 && compare != 1 && compare != 2))
        return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    const std::string_view text = textOf(argv[0]), find = textOf(argv[1]), with = textOf(argv[2]);
    const bool exact = compare == 0;
    const std::vector<std::size_t> starts = charStarts(text);
    // A start past the last character gives empty text.
    if (start > starts.size())
        return resultText(ctx, std::string());
    // Characters before start are dropped from the result, so Replace("abcabc", "b", "", 3) gives
    // "cac".
    const std::string_view rest = text.substr(starts[start - 1]);
    std::vector<char32_t> hay, needle = codePoints(find, exact);
    std::vector<std::size_t> offsets; // byte offset of each character of rest
    // hay holds each character of rest, folded unless exact, and offsets holds its byte start plus
    // a final end offset. A match found among folded code points therefore copies and skips the
    // original bytes.
    for (std::size_t i = 0; i < rest.size();) {
        offsets.push_back(i);
        const char32_t c = UnicodeCase::decode(rest, i);
        hay.push_back(exact ? c : UnicodeCase::fold(c));
    }
    offsets.push_back(rest.size());
    std::string out;
    std::size_t copied = 0;
    // The count is rounded half to even. A count of 0, or an empty find, means the loop never runs
    // and rest comes back whole.
    long long left = count < 0 ? -1 : static_cast<long long>(roundHalfEven(count));
    for (std::size_t i = 0; !needle.empty() && left != 0 && i + needle.size() <= hay.size();) {
        if (!std::equal(needle.begin(), needle.end(), hay.begin() + long(i))) {
            ++i;
            continue;
        }
        out.append(rest.substr(copied, offsets[i] - copied));
        out.append(with);
        if (out.size() > 100'000'000)
            return sqlite3_result_error_toobig(ctx);
        // Matches do not overlap, because the search resumes after the replaced characters. The
        // output is checked against 100,000,000 bytes after each replacement.
        i += needle.size();
        copied = offsets[i];
        if (left > 0)
            --left;
    }
    out.append(rest.substr(copied));
    resultText(ctx, out);
}

/// String(n, character): n times the first character of a text, or the character of a code.
void fnString(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    std::size_t n = 0;
    if (!countArg(ctx, argv[0], n, false))
        return;
    std::string one;
    const int type = sqlite3_value_type(argv[1]);
    // Text gives its first character, decoded so that a multi-byte one is copied whole, so
    // String(3, "ab") is "aaa". A number is a code point, so String(2, 65) is "AA". Negative
    // values, values above 0x10FFFF and surrogates are refused.
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const std::string_view t = textOf(argv[1]);
        if (t.empty())
            return sqlite3_result_error(ctx, "Invalid procedure call", -1);
        std::size_t i = 0;
        UnicodeCase::decode(t, i);
        one = std::string(t.substr(0, i));
    } else {
        double code = 0;
        if (!numberArg(ctx, argv[1], code))
            return;
        code = roundHalfEven(code);
        if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return sqlite3_result_error(ctx, "Invalid procedure call", -1);
        UnicodeCase::encode(char32_t(code), one);
    }
    // The output is capped at 1,000,000 bytes, and the check divides so that n times one.size()
    // cannot overflow.
    if (n > 1'000'000 / one.size())
        return sqlite3_result_error_toobig(ctx);
    std::string out;
    out.reserve(n * one.size());
    for (std::size_t i = 0; i < n; ++i)
        out += one;
    resultText(ctx, out);
}

/// "True" or "False" for a yes/no value, as CStr and Format write one.
void fnBoolText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    // Any non-zero number, including 1, prints "True". Non-numeric text is Type mismatch.
    if (numberArg(ctx, argv[0], d))
        resultText(ctx, d != 0 ? "True" : "False");
}

/// CCur: a currency value keeps four decimal places, rounded half to even.
void fnCcur(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double x = 0;
    if (!numberArg(ctx, argv[0], x))
        return;
    // Values beyond ±922337203685477.5807 are Overflow. Within that range the value is rounded
    // half to even to 4 places, so 1.23456 gives 1.2346, and whole results return as integers.
    if (std::fabs(x) > 922337203685477.5807)
        return sqlite3_result_error(ctx, "Overflow", -1);
    resultNumber(ctx, roundPlaces(x, 4));
}

void fnUcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Changes case by code point through UnicodeCase, so letters outside ASCII change too, and
    // bytes that are not valid UTF-8 pass through unchanged. fnLcase works the same way.
    resultText(ctx, mapCase(textOf(argv[0]), UnicodeCase::upper));
}

void fnLcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, mapCase(textOf(argv[0]), UnicodeCase::lower));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::size_t n = 0;
    if (!countArg(ctx, argv[0], n, false))
        return;
    // Space is capped at 1,000,000 spaces, and countArg has already refused a negative count.
    if (n > 1'000'000)
        return sqlite3_result_error_toobig(ctx);
    resultText(ctx, std::string(n, ' '));
}

/// Jet LIKE on characters: % any run, _ one character, [a-c] and [!x] sets; case ignored.
bool likeMatch(const std::vector<char32_t> &p, const std::vector<char32_t> &s)
{
    // starP and starS remember the position just after the last % and the text position that %
    // currently absorbs up to. On a mismatch the % takes one more character and matching restarts
    // after it, so a later % never has to undo an earlier one.
    std::size_t pi = 0, si = 0, starP = std::size_t(-1), starS = 0;
    const auto matchOne = [&](std::size_t &pj, char32_t c) -> bool {
        if (p[pj] == '_') {
            ++pj;
            return true;
        }
        if (p[pj] == '[') {
            // The closing ] is sought from one past [ or [!, so "[]]" is a set holding ] and
            // "[!]]" is a set excluding it.
            std::size_t close = pj + 1;
            if (close < p.size() && p[close] == '!')
                ++close;
            if (close < p.size())
                ++close; // a ] right after [ or [! is a member
            while (close < p.size() && p[close] != ']')
                ++close;
            if (close < p.size()) {
                std::size_t k = pj + 1;
                const bool negate = p[k] == '!' && k + 1 < close;
                if (negate)
                    ++k;
                bool in = false;
                for (; k < close; ++k) {
                    // a-c is a range compared on folded code points. A - that comes first or last
                    // in the set, as in [a-] or [-a], is a plain member.
                    if (k + 2 < close && p[k + 1] == '-') {
                        in = in || (c >= p[k] && c <= p[k + 2]);
                        k += 2;
                    } else {
                        in = in || c == p[k];
                    }
                }
                pj = close + 1;
                return in != negate;
            }
        }
        return p[pj++] == c; // also an unclosed [ taken literally
    };
    while (si < s.size()) {
        // For "a%c" against "abxc": a matches and the % is recorded. c then fails against b and x
        // as the % absorbs them, matches the final c, and the pattern is used up, so the result is
        // true.
        if (pi < p.size() && p[pi] == '%') {
            starP = ++pi;
            starS = si;
            continue;
        }
        std::size_t pj = pi;
        if (pi < p.size() && matchOne(pj, s[si])) {
            pi = pj;
            ++si;
            continue;
        }
        if (starP == std::size_t(-1))
            return false;
        pi = starP;
        si = ++starS;
    }
    // Trailing % signs match the empty rest of the text, so "ab%" matches "ab".
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

void fnLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    // The pattern comes first, matching SqliteDialect::like. Both sides are case-folded, so "A%"
    // matches "apple". The result is 1 or 0, and a pattern over 10,000 characters is refused.
    const auto p = codePoints(textOf(argv[0]));
    const auto s = codePoints(textOf(argv[1]));
    if (p.size() > 10000)
        return sqlite3_result_error(ctx, "LIKE pattern too long", -1);
    sqlite3_result_int(ctx, likeMatch(p, s) ? 1 : 0);
}

// ---- date functions ----------------------------------------------------------------------

void fnCdate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1)
        return sqlite3_result_error(ctx, "CDate expects one argument", -1);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // CDate(2.5) is "1900-01-01 12:00:00". Text that reads as a date is rewritten in the stored
    // layout, and anything else is Type mismatch.
    const auto st = dateArg(argv[0]);
    if (!st)
        return sqlite3_result_error(ctx, "Type mismatch", -1);
    resultStamp(ctx, *st);
}

/// DateValue: the date alone, its time dropped.
void fnDateValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    auto st = dateArg(argv[0]);
    if (!st)
        return sqlite3_result_error(ctx, "Type mismatch", -1);
    st->seconds = 0;
    resultStamp(ctx, *st);
}

/// date + date: Jet adds the serial numbers, so a date plus a time is that moment.
void fnDatePlus(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    const auto a = dateArg(argv[0]), b = dateArg(argv[1]);
    if (!a || !b)
        return sqlite3_result_error(ctx, "Type mismatch", -1);
    // Both operands must lie in years 100..9999 before they are added. A bare time, which falls on
    // day 0 in 1899, does.
    if (!inRange(*a) || !inRange(*b))
        return sqlite3_result_error(ctx, "Date out of range", -1);
    // b's days are counted from Jet's day 0, so its serial number is what gets added. "2024-01-10
    // 00:00:00" plus the bare time "1899-12-30 06:00:00" is "2024-01-10 06:00:00".
    Stamp sum{a->days + (b->days - dayZero), a->seconds + b->seconds};
    if (sum.seconds >= 86400)
        sum.days += 1, sum.seconds -= 86400;
    resultStamp(ctx, sum);
}

void fnDateSerial(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 3)
        return sqlite3_result_error(ctx, "DateSerial expects three arguments", -1);
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    double y = 0, m = 0, d = 0;
    if (!numberArg(ctx, argv[0], y) || !numberArg(ctx, argv[1], m) || !numberArg(ctx, argv[2], d))
        return;
    // These bounds keep the integer arithmetic below within range before any rounding.
    if (std::fabs(y) > 20000 || std::fabs(m) > 240000 || std::fabs(d) > 7.3e6)
        return sqlite3_result_error(ctx, "Date out of range", -1);
    std::int64_t year = std::int64_t(roundHalfEven(y));
    // Two-digit years are windowed: 0..29 become 2000..2029 and 30..99 become 1930..1999.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    Stamp st{daysFromCivil(year, 1, 1), 0};
    // Months and days are added to January 1 without being checked, so they overflow into the next
    // unit. DateSerial(24, 14, 0) starts at 2024-01-01, adds 13 months to reach 2025-02-01, then
    // adds -1 day, giving 2025-01-31.
    st = addMonths(st, std::int64_t(roundHalfEven(m)) - 1); // months and days may overflow
    st.days += std::int64_t(roundHalfEven(d)) - 1;
    resultStamp(ctx, st);
}

void fnDateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 3)
        return sqlite3_result_error(ctx, "DateAdd expects three arguments", -1);
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string iv = lowerInterval(argv[0]);
    double n = 0;
    if (!numberArg(ctx, argv[1], n))
        return;
    auto st = dateArg(argv[2]);
    if (!st)
        return sqlite3_result_error(ctx, "Type mismatch", -1);
    // An n above 1e9 in magnitude is refused, so the second counts below cannot overflow int64.
    if (std::fabs(n) > 1e9)
        return sqlite3_result_error(ctx, "Date out of range", -1);
    std::int64_t seconds = 0;
    // yyyy, q and m go through addMonths, with n truncated to a whole number and the day clamped.
    // d, y and w add fractional days as rounded seconds, and ww adds whole weeks. h, n and s add
    // hours, minutes and seconds.
    if (iv == "yyyy")
        *st = addMonths(*st, std::int64_t(n) * 12);
    else if (iv == "q")
        *st = addMonths(*st, std::int64_t(n) * 3);
    else if (iv == "m")
        *st = addMonths(*st, std::int64_t(n));
    else if (iv == "d" || iv == "y" || iv == "w")
        seconds = std::llround(n * 86400.0);
    else if (iv == "ww")
        seconds = std::int64_t(n) * 7 * 86400;
    else if (iv == "h")
        seconds = std::llround(n * 3600.0);
    else if (iv == "n")
        seconds = std::llround(n * 60.0);
    else if (iv == "s")
        seconds = std::llround(n);
    else
        return sqlite3_result_error(ctx, "Invalid interval in DateAdd", -1);
    // Seconds are spread over days with C++ division, which truncates toward zero, so a negative
    // remainder is lifted by one day. For 00:30 minus one hour the total is -1800, the days stay
    // unchanged, and the result is 84600 seconds on the day before, which is 23:30.
    std::int64_t total = st->seconds + seconds;
    st->days += total / 86400;
    total %= 86400;
    if (total < 0)
        total += 86400, st->days -= 1;
    st->seconds = total;
    resultStamp(ctx, *st);
}

/// An optional whole-number setting in 0..highest, 0 (the system's choice) given as `system`.
bool settingArg(sqlite3_context *ctx, int argc, sqlite3_value **argv, int index, int highest,
                int system, int &out)
{
    // A missing or NULL argument and 0 all mean the system value. Other values are rounded half to
    // even and must lie in 0..highest, so a firstdayofweek of 8 is Invalid procedure call.
    out = system;
    if (argc <= index || sqlite3_value_type(argv[index]) == SQLITE_NULL)
        return true;
    double d = 0;
    if (!numberArg(ctx, argv[index], d))
        return false;
    d = roundHalfEven(d);
    if (d < 0 || d > highest) {
        sqlite3_result_error(ctx, "Invalid procedure call", -1);
        return false;
    }
    out = d == 0 ? system : int(d);
    return true;
}

/// firstdayofweek: 1 Sunday … 7 Saturday; 0 the system's, Sunday here.
bool firstDayArg(sqlite3_context *ctx, int argc, sqlite3_value **argv, int index, int &first)
{
    return settingArg(ctx, argc, argv, index, 7, 1, first);
}

/// firstweekofyear: 1 the week of January 1, 2 the first with four days, 3 the first full week.
bool firstWeekArg(sqlite3_context *ctx, int argc, sqlite3_value **argv, int index, int &first)
{
    return settingArg(ctx, argc, argv, index, 3, 1, first);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Division that rounds toward negative infinity: floorDiv(-1, 7) is -1 where plain / gives 0.
    // Day and second counts before 1970 are negative, and truncation would misplace their
    // boundaries.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void fnDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3 || argc > 5)
        return sqlite3_result_error(ctx, "DateDiff expects three to five arguments", -1);
    // Only the three required arguments can make the result NULL. A NULL firstdayofweek or
    // firstweekofyear falls back to its default in settingArg.
    if (anyNull(3, argv))
        return sqlite3_result_null(ctx);
    const std::string iv = lowerInterval(argv[0]);
    const auto a = dateArg(argv[1]), b = dateArg(argv[2]);
    int first = 1, firstWeek = 1;
    // The settings are checked before the dates, so a bad setting is reported even when a date is
    // unreadable.
    if (!firstDayArg(ctx, argc, argv, 3, first) || !firstWeekArg(ctx, argc, argv, 4, firstWeek))
        return;
    if (!a || !b)
        return sqlite3_result_error(ctx, "Type mismatch", -1);
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    civilFromDays(a->days, y1, m1, d1);
    civilFromDays(b->days, y2, m2, d2);
    // Seconds since 1970 for both moments, the base for h, n and s.
    const std::int64_t s1 = a->days * 86400 + a->seconds, s2 = b->days * 86400 + b->seconds;
    // yyyy, q and m compare calendar fields, so 2023-12-31 to 2024-01-01 counts 1 for each of
    // them. w counts whole 7-day spans, truncated toward zero. ww counts the week starts, on
    // firstdayofweek, passed between the two days. h and n count hour and minute boundaries, so
    // 10:59:59 to 11:00:00 is one hour.
    std::int64_t r = 0;
    // DateDiff counts the boundaries crossed: Dec 31 to Jan 1 is one year
    if (iv == "yyyy")
        r = y2 - y1;
    else if (iv == "q")
        r = (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    else if (iv == "m")
        r = (y2 * 12 + m2) - (y1 * 12 + m1);
    else if (iv == "d" || iv == "y")
        r = b->days - a->days;
    else if (iv == "w")
        r = (b->days - a->days) / 7;
    else if (iv == "ww")
        r = floorDiv(b->days - (weekday(b->days, first) - 1), 7)
            - floorDiv(a->days - (weekday(a->days, first) - 1), 7);
    else if (iv == "h")
        r = floorDiv(s2, 3600) - floorDiv(s1, 3600);
    else if (iv == "n")
        r = floorDiv(s2, 60) - floorDiv(s1, 60);
    else if (iv == "s")
        r = s2 - s1;
    else
        return sqlite3_result_error(ctx, "Invalid interval in DateDiff", -1);
    sqlite3_result_int64(ctx, r);
}

void fnDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2 || argc > 4)
        return sqlite3_result_error(ctx, "DatePart expects two to four arguments", -1);
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    const std::string iv = lowerInterval(argv[0]);
    const auto st = dateArg(argv[1]);
    int first = 1, firstWeek = 1;
    if (!firstDayArg(ctx, argc, argv, 2, first) || !firstWeekArg(ctx, argc, argv, 3, firstWeek))
        return;
    if (!st)
        return sqlite3_result_error(ctx, "Type mismatch", -1);
    int y = 0, m = 0, d = 0;
    civilFromDays(st->days, y, m, d);
    // The day of the year, where January 1 is 1.
    const std::int64_t doy = st->days - daysFromCivil(y, 1, 1) + 1;
    // "2024-08-15" gives q = (8 - 1) / 3 + 1 = 3 and y = 228. ww is left to
    // JetCalendar::weekOfYear with both settings.
    std::int64_t r = 0;
    if (iv == "yyyy")
        r = y;
    else if (iv == "q")
        r = (m - 1) / 3 + 1;
    else if (iv == "m")
        r = m;
    else if (iv == "y")
        r = doy;
    else if (iv == "d")
        r = d;
    else if (iv == "w")
        r = weekday(st->days, first);
    else if (iv == "ww")
        r = JetCalendar::weekOfYear(st->days, first, firstWeek);
    else if (iv == "h")
        r = st->seconds / 3600;
    else if (iv == "n")
        r = st->seconds / 60 % 60;
    else if (iv == "s")
        r = st->seconds % 60;
    else
        return sqlite3_result_error(ctx, "Invalid interval in DatePart", -1);
    sqlite3_result_int64(ctx, r);
}

// ---- Format ------------------------------------------------------------------------------

void formatValue(sqlite3_context *ctx, int argc, sqlite3_value **argv, int firstDay, int firstWeek)
{
    const int type = sqlite3_value_type(argv[0]);
    const std::string_view written
            = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL ? textOf(argv[1]) : "";
    // With no format, or a NULL one, NULL stays NULL and any other value gives its display text.
    if (written.empty())
        return type == SQLITE_NULL ? sqlite3_result_null(ctx)
                                   : resultText(ctx, displayText(argv[0]));
    const JetFormat format(written);
    const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    // A NULL value uses the format's text for Null when the format has one, and otherwise stays
    // NULL.
    if (type == SQLITE_NULL) {
        std::string text;
        return format.nullText(text) ? resultText(ctx, text) : sqlite3_result_null(ctx);
    }
    // Each kind formats only values it can read. Anything else returns its display text rather
    // than an error.
    switch (format.kind()) {
    case JetFormat::Kind::General:
        return resultText(ctx, displayText(argv[0]));
    case JetFormat::Kind::Case:
        return resultText(ctx, format.changeCase(displayText(argv[0])));
    case JetFormat::Kind::Truth: {
        const auto x = numeric ? std::optional<double>(sqlite3_value_double(argv[0]))
                               : strictNumber(textOf(argv[0]));
        return resultText(ctx, x ? format.truth(*x != 0) : displayText(argv[0]));
    }
    case JetFormat::Kind::Date: {
        // Numbers are taken as serials and text is parsed as a date. A date outside 100..9999 is
        // shown as it was given.
        const auto st = numeric ? fromSerial(sqlite3_value_double(argv[0])) : dateArg(argv[0]);
        if (!st || !inRange(*st))
            return resultText(ctx, displayText(argv[0]));
        return resultText(ctx, format.date(st->days, st->seconds, firstDay, firstWeek));
    }
    case JetFormat::Kind::Number:
        break;
    }
    // Number formats take numbers, numeric text, or a date's serial: "1900-01-01 12:00:00" is 2
    // days after day 0 plus half a day, which is 2.5.
    std::optional<double> x;
    if (numeric)
        x = sqlite3_value_double(argv[0]);
    else if (type == SQLITE_TEXT) {
        x = strictNumber(textOf(argv[0]));
        if (!x) // a date formats as its serial number
            if (const auto st = parseStamp(textOf(argv[0])))
                x = double(st->days - dayZero) + double(st->seconds) / 86400.0;
    }
    if (!x)
        return resultText(ctx, displayText(argv[0]));
    resultText(ctx, format.number(*x));
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 1 || argc > 4)
        return sqlite3_result_error(ctx, "Format expects one to four arguments", -1);
    int firstDay = 1, firstWeek = 1;
    // Format's firstdayofweek and firstweekofyear are its third and fourth arguments, at indices 2
    // and 3.
    if (!firstDayArg(ctx, argc, argv, 2, firstDay) || !firstWeekArg(ctx, argc, argv, 3, firstWeek))
        return;
    // Exceptions must not pass back into SQLite's C code. A SqlError becomes its message as the
    // SQL error, and any other standard exception is reported as out of memory.
    try {
        formatValue(ctx, argc, argv, firstDay, firstWeek);
    } catch (const SqlError &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::exception &) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ---- aggregates --------------------------------------------------------------------------

struct Moments
{
    // The running count, mean and sum of squared deviations for Welford's method. SQLite hands the
    // step the same zero-filled block for every row of a group.
    std::int64_t n;
    double mean;
    double m2;
};

void momentsStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    // NULL, blobs and text that is not entirely a number are skipped and do not count in n.
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT && type != SQLITE_TEXT)
        return;
    double x = 0;
    if (type == SQLITE_TEXT) {
        const auto d = strictNumber(textOf(argv[0]));
        if (!d)
            return;
        x = *d;
    } else {
        x = sqlite3_value_double(argv[0]);
    }
    auto *m = static_cast<Moments *>(sqlite3_aggregate_context(ctx, sizeof(Moments)));
    if (!m)
        return sqlite3_result_error_nomem(ctx);
    ++m->n; // Welford: stable for large values
    // For 2 then 4: after 2 the mean is 2 and m2 is 0. After 4, delta is 2, the mean becomes 3 and
    // m2 becomes 2 * (4 - 3) = 2, so Var is 2 / 1 = 2 and VarP is 2 / 2 = 1.
    const double delta = x - m->mean;
    m->mean += delta / double(m->n);
    m->m2 += delta * (x - m->mean);
}

template<bool Sample, bool Root>
void momentsFinal(sqlite3_context *ctx)
{
    // A size of 0 asks SQLite not to allocate, so a group with no counted rows gets a null pointer
    // and NULL. The sample forms need two values and the population forms need one.
    auto *m = static_cast<Moments *>(sqlite3_aggregate_context(ctx, 0));
    const std::int64_t need = Sample ? 2 : 1;
    if (!m || m->n < need)
        return sqlite3_result_null(ctx);
    const double var = m->m2 / double(m->n - (Sample ? 1 : 0));
    sqlite3_result_double(ctx, Root ? std::sqrt(var) : var);
}

struct Kept
{
    // The copy kept for First, Last or a single-row subquery, owned by the aggregate until
    // keepFinal frees it. seen tells a group that has a kept value, even a NULL one, from a group
    // with none.
    sqlite3_value *value;
    bool seen;
};

template<bool Last>
void keepStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k)
        return sqlite3_result_error_nomem(ctx);
    // First keeps the first row's value and ignores the rest. Last replaces it on every row and
    // frees the previous copy. sqlite3_value_free accepts the null pointer that the zero-filled
    // context holds on the first row.
    if (k->seen && !Last)
        return;
    sqlite3_value_free(k->value);
    k->value = sqlite3_value_dup(argv[0]);
    k->seen = true;
}

/// The value of a scalar subquery, which Jet refuses to pick from several rows.
void singleStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k)
        return sqlite3_result_error_nomem(ctx);
    // A second row makes the statement fail with Jet's message. With no rows the value stays unset
    // and keepFinal gives NULL.
    if (k->seen)
        return sqlite3_result_error(ctx, "At most one record can be returned by this subquery", -1);
    k->value = sqlite3_value_dup(argv[0]);
    k->seen = true;
}

void keepFinal(sqlite3_context *ctx)
{
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, 0));
    if (!k || !k->value)
        return sqlite3_result_null(ctx);
    // sqlite3_result_value copies the value, so the kept copy is freed straight after and its
    // pointer cleared.
    sqlite3_result_value(ctx, k->value);
    sqlite3_value_free(k->value);
    k->value = nullptr;
}

int compareIgnoringCase(void *, int n1, const void *a, int n2, const void *b)
{
    // SQLite passes the byte lengths of the UTF-8 texts, and the sign of UnicodeCase::compare
    // orders them with case ignored.
    return UnicodeCase::compare(std::string_view(static_cast<const char *>(a), std::size_t(n1)),
                                std::string_view(static_cast<const char *>(b), std::size_t(n2)));
}

using Scalar = void (*)(sqlite3_context *, int, sqlite3_value **);

void scalar(sqlite3 *db, const char *name, int args, Scalar f)
{
    // An args of -1 accepts any count, which is why those callbacks check argc themselves.
    // DETERMINISTIC tells SQLite that equal arguments give an equal result.
    sqlite3_create_function_v2(db, name, args,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, f,
                               nullptr, nullptr, nullptr);
}

void aggregate(sqlite3 *db, const char *name, Scalar step, void (*final)(sqlite3_context *))
{
    // Each aggregate takes exactly one argument and is not marked deterministic.
    sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr, step,
                               final, nullptr);
}

} // namespace

void registerJetFunctions(sqlite3 *db)
{
    // The names and argument counts match what SqliteDialect writes, and jet_round is registered
    // for both one and two arguments. The collation uses the textCollation name that
    // SqliteDialect::caseInsensitive writes.
    scalar(db, "jet_concat", -1, fnConcat);
    scalar(db, "jet_cint", 1, fnCint);
    scalar(db, "jet_cdbl", 1, fnCdbl);
    scalar(db, "jet_cbool", 1, fnCbool);
    scalar(db, "jet_cstr", 1, fnCstr);
    scalar(db, "jet_str", 1, fnStr);
    scalar(db, "jet_val", 1, fnVal);
    scalar(db, "jet_round", 1, fnRound);
    scalar(db, "jet_round", 2, fnRound);
    scalar(db, "jet_int", 1, fnInt);
    scalar(db, "jet_fix", 1, fnFix);
    scalar(db, "jet_sqr", 1, fnSqr);
    scalar(db, "jet_pow", 2, fnPow);
    scalar(db, "jet_left", -1, fnLeft);
    scalar(db, "jet_right", -1, fnRight);
    scalar(db, "jet_mid", -1, fnMid);
    scalar(db, "jet_instr", -1, fnInstr);
    scalar(db, "jet_replace", -1, fnReplace);
    scalar(db, "jet_string", 2, fnString);
    scalar(db, "jet_booltext", 1, fnBoolText);
    scalar(db, "jet_ccur", 1, fnCcur);
    scalar(db, "jet_datevalue", 1, fnDateValue);
    scalar(db, "jet_dateplus", 2, fnDatePlus);
    scalar(db, "jet_ucase", 1, fnUcase);
    scalar(db, "jet_lcase", 1, fnLcase);
    scalar(db, "jet_space", 1, fnSpace);
    scalar(db, "jet_like", 2, fnLike);
    scalar(db, "jet_cdate", -1, fnCdate);
    scalar(db, "jet_dateserial", -1, fnDateSerial);
    scalar(db, "jet_dateadd", -1, fnDateAdd);
    scalar(db, "jet_datediff", -1, fnDateDiff);
    scalar(db, "jet_datepart", -1, fnDatePart);
    scalar(db, "jet_format", -1, fnFormat);
    aggregate(db, "jet_stdev", momentsStep, momentsFinal<true, true>);
    aggregate(db, "jet_stdevp", momentsStep, momentsFinal<false, true>);
    aggregate(db, "jet_var", momentsStep, momentsFinal<true, false>);
    aggregate(db, "jet_varp", momentsStep, momentsFinal<false, false>);
    aggregate(db, "jet_first", keepStep<false>, keepFinal);
    aggregate(db, "jet_last", keepStep<true>, keepFinal);
    aggregate(db, "jet_single", singleStep, keepFinal);
    sqlite3_create_collation_v2(db, textCollation, SQLITE_UTF8, nullptr, compareIgnoringCase,
                                nullptr);
}

void prepareJetConnection(sqlite3 *db)
{
    // With double-quoted string literals turned off in both statements and schema, SQLite reads
    // "…" only as an identifier and never falls back to a string when no such column exists.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerJetFunctions(db);
}

} // namespace ko::jet
