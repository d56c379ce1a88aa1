/*
 * Holds a column's metadata and routes its values through the owning dataset. Reads ask the owner
 * for the current row's value, and the as* accessors convert that value. Every write, text setters
 * included, passes through converted so that a refused value throws before the owner's
 * setFieldValue is reached. displayText and editText use onGetText when it is set, else
 * DisplayFormat for numbers.
 */
#include "client/data/Field.h"

#include "client/data/ClientDataSet.h"
#include "client/data/DisplayFormat.h"
#include "shared/Error.h"

#include <cmath>

namespace ko::client {

namespace {

bool isIntegerType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::SmallInt
           || type == FieldType::AutoNumber;
}

// A text that readNumber refuses becomes an error naming the field.
double parseNumber(const std::string &name, const std::string &text)
{
    double v = 0;
    if (!DisplayFormat::readNumber(text, v))
        throw Error("'" + text + "' is not a valid number for field '" + name + "'");
    return v;
}

/// Widths count characters, and texts are UTF-8.
int characterCount(const std::string &text)
{
    int n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

Field::Field(ClientDataSet &owner, std::string name, FieldType type, int size, FieldKind kind)
    : m_owner(owner)
    , m_name(std::move(name))
    , m_type(type)
    , m_size(isTextType(type) ? size : 0)
    , m_kind(kind)
{}

bool Field::isNumeric() const
{
    return isNumericType(m_type);
}

const std::string &Field::displayLabel() const
{
    return m_displayLabel.empty() ? m_name : m_displayLabel;
}

std::string Field::editFormat() const
{
    // The edit format is derived on every call until set. An empty edit format set explicitly
    // still counts, leaving no format.
    return m_hasEditFormat ? m_editFormat : DisplayFormat::editFormatOf(m_displayFormat);
}

void Field::setEditFormat(std::string format)
{
    m_editFormat = std::move(format);
    m_hasEditFormat = true;
}

Value Field::value() const
{
    return m_owner.fieldValue(*this);
}

void Field::setValue(const Value &value)
{
    m_owner.setFieldValue(*this, converted(value));
}

Value Field::oldValue() const
{
    return m_owner.fieldOldValue(*this);
}

/// The value in the field's own type; refuses what does not fit.
Value Field::converted(const Value &v) const
{
    // refuse is declared to return Value so it can stand in return statements, but it always
    // throws.
    auto refuse = [&](const std::string &why) -> Value {
        throw Error("Field '" + m_name + "': " + why);
    };
    // Null is accepted for every type.
    if (v.isNull())
        return v;
    if (isIntegerType(m_type)) {
        if (v.isInt() || v.isBool())
            return Value(v.toInt());
        // A double is taken only when whole and below 9e15 in magnitude, so 3.0 becomes 3 and 3.5
        // is refused.
        if (v.isDouble() && v.toDouble() == std::floor(v.toDouble())
            && std::fabs(v.toDouble()) < 9.0e15)
            return Value(std::int64_t(v.toDouble()));
        return refuse("an integer value is required, not '" + v.toText() + "'");
    }
    if (m_type == FieldType::Float || m_type == FieldType::Decimal) {
        if (v.isNumber())
            return Value(v.toDouble());
        return refuse("a number is required, not '" + v.toText() + "'");
    }
    if (m_type == FieldType::Boolean) {
        if (v.isBool() || v.isInt())
            return Value(v.toBool());
        return refuse("a boolean value is required, not '" + v.toText() + "'");
    }
    if (isDateType(m_type)) {
        std::string text;
        // Dates are stored in the form normaliseDateText produces, whether given as DateTime or
        // text.
        if ((v.isDateTime() || v.isText()) && normaliseDateText(v.toText(), text))
            return Value(DateTime{text});
        return refuse("a date is required, not '" + v.toText() + "'");
    }
    if (m_type == FieldType::Blob) {
        if (v.isBytes())
            return v;
        // Text written to a blob is kept as its bytes.
        if (v.isText())
            return Value(Bytes{v.text()});
        return refuse("binary content is required");
    }
    if (v.isBytes() || v.isPendingBlob())
        return refuse("a text is required");
    // Numbers and dates are taken as their text, as a lookup writing an ID into a code does.
    Value text = v.isText() ? v : Value(v.toText());
    // The width limit applies only to FieldType::Text with a size set; widths count characters,
    // not bytes.
    if (m_size > 0 && m_type == FieldType::Text && characterCount(text.text()) > m_size)
        return refuse("the text is longer than " + std::to_string(m_size) + " characters");
    return text;
}

std::string Field::asString() const
{
    const Value v = value();
    return v.isBytes() ? v.bytes().data : v.toText();
}

void Field::setAsString(const std::string &text)
{
    // Text and blob fields take the text as it is; converted turns it into bytes for a blob.
    if (isTextType(m_type) || m_type == FieldType::Blob) {
        setValue(Value(text));
    } else if (text.empty()) {
        setValue(Value());
    } else if (m_type == FieldType::Boolean) {
        // Only "True", "true", "1", "False", "false" and "0" are accepted.
        const bool yes = text == "True" || text == "true" || text == "1";
        if (!yes && text != "False" && text != "false" && text != "0")
            throw Error("'" + text + "' is not a valid boolean value for field '" + m_name + "'");
        setValue(Value(yes));
    } else if (isNumericType(m_type)) {
        setValue(Value(parseNumber(m_name, text)));
    } else {
        // Dates and other types pass the text on to converted, which checks and normalises it.
        setValue(Value(text));
    }
}

std::int64_t Field::asInteger() const
{
    const Value v = value();
    // Text is parsed and rounded half away from zero, so "2.5" gives 3. Null gives 0.
    if (v.isText())
        return std::int64_t(std::llround(parseNumber(m_name, v.text())));
    return v.isNull() ? 0 : v.toInt();
}

double Field::asFloat() const
{
    const Value v = value();
    if (v.isText())
        return parseNumber(m_name, v.text());
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Field::asBoolean() const
{
    const Value v = value();
    // Null reads as false.
    return !v.isNull() && v.toBool();
}

std::string Field::asDateTime() const
{
    const Value v = value();
    if (v.isNull())
        return {};
    std::string text;
    // A value that normaliseDateText cannot read throws rather than returning its text.
    if (!normaliseDateText(v.toText(), text))
        throw Error("Field '" + m_name + "' does not hold a date");
    return text;
}

void Field::setAsDateTime(const std::string &text)
{
    setValue(text.empty() ? Value() : Value(DateTime{text}));
}

std::string Field::formattedText(bool display) const
{
    if (m_onGetText)
        return m_onGetText(*this, display);
    const Value v = value();
    const std::string format = display ? m_displayFormat : editFormat();
    // Only non-null numeric values with a non-empty format are formatted. With display "#,0.00"
    // and no edit format, 1234.5 edits as "1234.50".
    if (v.isNull() || !isNumericType(m_type) || format.empty())
        return asString();
    return DisplayFormat::formatFloat(format, v.toDouble());
}

std::string Field::displayText() const
{
    return formattedText(true);
}

std::string Field::editText() const
{
    return formattedText(false);
}

} // namespace ko::client
