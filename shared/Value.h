#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace ko {

/// Column types of the schema; the wire protocol and the engines map onto these.
enum class FieldType : std::uint8_t {
    Unknown,
    Integer,
    SmallInt,
    Float,
    Decimal,
    Boolean,
    Date,
    DateTime,
    Text,
    Memo,
    Blob,
    AutoNumber,
};

std::string_view fieldTypeName(FieldType type);
bool isNumericType(FieldType type);
bool isTextType(FieldType type);
bool isDateType(FieldType type);
/// Memo and blob columns are never compared to find a row and may be left out of packets.
bool isLongType(FieldType type);

/// Binary content, kept apart from text so that both travel and bind correctly.
struct Bytes
{
    std::string data;
    bool operator==(const Bytes &) const = default;
};

/// A date or date-time in the one stored form "YYYY-MM-DD HH:MM:SS".
struct DateTime
{
    std::string text;
    bool operator==(const DateTime &) const = default;
};

/// A blob the server left out of a packet: it is read when first needed.
struct PendingBlob
{
    bool operator==(const PendingBlob &) const = default;
};

/// One cell: Null is distinct from empty text and from 0.
class Value
{
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v)
        : m_v(std::int64_t(v))
    {}
    Value(std::int64_t v)
        : m_v(v)
    {}
    Value(double v)
        : m_v(v)
    {}
    Value(bool v)
        : m_v(v)
    {}
    Value(const char *v)
        : m_v(std::string(v))
    {}
    Value(std::string v)
        : m_v(std::move(v))
    {}
    Value(std::string_view v)
        : m_v(std::string(v))
    {}
    Value(Bytes v)
        : m_v(std::move(v))
    {}
    Value(DateTime v)
        : m_v(std::move(v))
    {}
    Value(PendingBlob v)
        : m_v(v)
    {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(m_v); }
    bool isDouble() const { return std::holds_alternative<double>(m_v); }
    bool isBool() const { return std::holds_alternative<bool>(m_v); }
    bool isText() const { return std::holds_alternative<std::string>(m_v); }
    bool isBytes() const { return std::holds_alternative<Bytes>(m_v); }
    bool isDateTime() const { return std::holds_alternative<DateTime>(m_v); }
    bool isPendingBlob() const { return std::holds_alternative<PendingBlob>(m_v); }
    bool isNumber() const { return isInt() || isDouble() || isBool(); }

    std::int64_t toInt() const;
    double toDouble() const;
    bool toBool() const;
    /// The display text: numbers without exponent where possible, booleans "True"/"False",
    /// dates as stored (a midnight time is left out), Null as empty text.
    std::string toText() const;
    const std::string &text() const { return std::get<std::string>(m_v); }
    std::string takeText() && { return std::move(std::get<std::string>(m_v)); }
    Bytes takeBytes() && { return std::move(std::get<Bytes>(m_v)); }
    const Bytes &bytes() const { return std::get<Bytes>(m_v); }
    const DateTime &dateTime() const { return std::get<DateTime>(m_v); }

    bool operator==(const Value &) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes, DateTime,
                 PendingBlob>
            m_v;
};

/// Normalises a date text ("2024-5-1", "2024-05-01 8:05", "2024/05/01") to "YYYY-MM-DD HH:MM:SS";
/// returns false when the text is no valid date.
bool normaliseDateText(std::string_view in, std::string &out);

} // namespace ko
