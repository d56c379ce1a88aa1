/*
 * Converts between ko::Value and the protocol's Value message, setting one field of the message's
 * kind per value, and converts field types by their numbers.
 */
#include "protocol/WireConvert.h"

namespace ko::wire {

void toWire(const ko::Value &v, Value *out)
{
    // A value of none of the tested kinds is written as text.
    if (v.isNull())
        out->set_null(true);
    else if (v.isBool())
        out->set_bool_value(v.toBool());
    else if (v.isInt())
        out->set_int_value(v.toInt());
    else if (v.isDouble())
        out->set_float_value(v.toDouble());
    else if (v.isBytes())
        out->set_blob(v.bytes().data);
    else if (v.isDateTime())
        out->set_datetime(v.dateTime().text);
    else if (v.isPendingBlob())
        out->set_blob_omitted(true);
    else
        out->set_text(v.text());
}

void toWire(ko::Value &&v, Value *out)
{
    // Only text and binary content are moved; every other kind goes through the copying overload.
    if (v.isText())
        out->set_text(std::move(v).takeText());
    else if (v.isBytes())
        out->set_blob(std::move(v).takeBytes().data);
    else
        toWire(static_cast<const ko::Value &>(v), out);
}

ko::Value fromWire(const Value &v)
{
    // A message whose kind is null or unset falls to default and becomes a null Value.
    switch (v.kind_case()) {
    case Value::kIntValue:
        return ko::Value(std::int64_t(v.int_value()));
    case Value::kFloatValue:
        return ko::Value(v.float_value());
    case Value::kBoolValue:
        return ko::Value(v.bool_value());
    case Value::kText:
        return ko::Value(v.text());
    case Value::kBlob:
        return ko::Value(ko::Bytes{v.blob()});
    case Value::kDatetime:
        return ko::Value(ko::DateTime{v.datetime()});
    case Value::kBlobOmitted:
        return ko::Value(ko::PendingBlob{});
    default:
        return {};
    }
}

FieldType toWire(ko::FieldType t)
{
    // Relies on both enums numbering the types alike.
    return static_cast<FieldType>(static_cast<int>(t));
}

ko::FieldType fromWire(FieldType t)
{
    const int n = static_cast<int>(t);
    // A number below zero or above AutoNumber's becomes Unknown rather than an enumerator without
    // a name.
    return (n >= 0 && n <= static_cast<int>(ko::FieldType::AutoNumber))
                   ? static_cast<ko::FieldType>(n)
                   : ko::FieldType::Unknown;
}

} // namespace ko::wire
