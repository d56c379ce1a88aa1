/*
 * Converts a client value into the stored form of its column. coerceForColumn dispatches on the
 * column type to one helper per type family. Each helper either returns the converted Value or
 * throws through refuse, whose message begins with the column name. Null passes through untouched
 * for every type.
 */
#include "server/ValueCoercion.h"

#include "shared/Error.h"

#include <charconv>
#include <cmath>

namespace ko::server {

namespace {

[[noreturn]] void refuse(const schema::ColumnDef &c, const std::string &why)
{
    throw Error("Field '" + c.name + "' " + why);
}

// Trims spaces only, not tabs, and requires from_chars to consume everything left: " 12.5 " gives
// 12.5, while "12abc" and "" fail.
bool parseNumber(const std::string &text, double &out)
{
    std::string t = text;
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    if (t.empty())
        return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

Value toInteger(const Value &v, const schema::ColumnDef &c)
{
    double d = 0;
    if (v.isInt())
        d = double(v.toInt());
    else if (v.isDouble() || v.isBool())
        d = v.toDouble();
    else if (!v.isText() || !parseNumber(v.text(), d))
        refuse(c, "expects a whole number");
    // The 9.2e18 bound keeps llround within the int64 range before the column limit is checked.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        refuse(c, "holds a number out of range");
    // Every integer type other than SmallInt, AutoNumber included, gets the 32-bit limit; for
    // SmallInt, 32767.6 rounds to 32768 and is refused, while -32768 passes.
    const double limit = c.type == FieldType::SmallInt ? 32767.0 : 2147483647.0;
    const auto n = std::int64_t(std::llround(d));
    if (double(n) > limit || double(n) < -limit - 1)
        refuse(c, "holds a number out of range");
    return Value(n);
}

Value toFloat(const Value &v, const schema::ColumnDef &c)
{
    double d = 0;
    if (v.isNumber())
        d = v.toDouble();
    else if (!v.isText() || !parseNumber(v.text(), d))
        refuse(c, "expects a number");
    if (!std::isfinite(d))
        refuse(c, "expects a finite number");
    return Value(d);
}

Value toBoolean(const Value &v, const schema::ColumnDef &c)
{
    if (v.isNumber())
        return Value(v.toBool());
    if (v.isText()) {
        const std::string &t = v.text();
        // Matching is exact: "yes" or " 1" is in neither list and is refused.
        for (const char *yes : {"True", "true", "TRUE", "Yes", "-1", "1"})
            if (t == yes)
                return Value(true);
        for (const char *no : {"False", "false", "FALSE", "No", "0"})
            if (t == no)
                return Value(false);
    }
    refuse(c, "expects True or False");
}

Value toDate(const Value &v, const schema::ColumnDef &c)
{
    std::string normal;
    const std::string raw = v.isDateTime() ? v.dateTime().text : (v.isText() ? v.text() : "");
    if (!normaliseDateText(raw, normal))
        refuse(c, "expects a date (YYYY-MM-DD)");
    return Value(DateTime{normal});
}

} // namespace

std::size_t utf8Length(const std::string &text)
{
    std::size_t n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx): "é" is two bytes but one
    // character.
    for (unsigned char b : text)
        if ((b & 0xC0) != 0x80)
            ++n;
    return n;
}

Value coerceForColumn(const Value &v, const schema::ColumnDef &c)
{
    if (v.isNull())
        return v;
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
        return toInteger(v, c);
    case FieldType::Float:
    case FieldType::Decimal:
        return toFloat(v, c);
    case FieldType::Boolean:
        return toBoolean(v, c);
    case FieldType::Date:
    case FieldType::DateTime:
        return toDate(v, c);
    case FieldType::Blob:
        if (v.isBytes())
            return v;
        // Text goes in as its raw bytes.
        if (v.isText())
            return Value(Bytes{v.text()});
        refuse(c, "expects binary data");
    case FieldType::Text:
    case FieldType::Memo: {
        if (v.isBytes())
            refuse(c, "expects text, not binary data");
        Value t = v.isText() ? v : Value(v.toText());
        // Only Text with a positive size is bounded; Memo, and Text with a size of 0, take any
        // length.
        if (c.type == FieldType::Text && c.size > 0 && utf8Length(t.text()) > std::size_t(c.size))
            refuse(c, "holds at most " + std::to_string(c.size) + " characters");
        return t;
    }
    case FieldType::Unknown:
        break;
    }
    return v;
}

} // namespace ko::server
