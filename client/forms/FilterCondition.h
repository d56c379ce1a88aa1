#pragma once

#include "shared/Value.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace ko::client {

/// How a condition joins the result of the conditions before it ("并且" / "或者").
enum class FilterLink : std::uint8_t { And = 0, Or = 1 };

/// The comparisons of the condition filter; the numbers are the codes conditions carry.
enum class FilterOperator : std::uint8_t {
    Equal = 0,
    NotEqual = 1,
    Greater = 2,
    GreaterOrEqual = 3,
    Less = 4,
    LessOrEqual = 5,
    BeginsWith = 6,
    NotBeginsWith = 7,
    EndsWith = 8,
    NotEndsWith = 9,
    Contains = 10,
    NotContains = 11,
};

/// One line of a condition list: a record, so that a value holding ";" stays whole.
struct FilterCondition
{
    FilterLink link = FilterLink::And; ///< ignored on the first line
    std::string fieldName;
    FilterOperator op = FilterOperator::Equal;
    std::string value; ///< as typed or picked

    bool operator==(const FilterCondition &) const = default;
};

/// The twelve operators in code order.
const std::vector<FilterOperator> &AllFilterOperators();
/// "等于", "不等于" … as the dialog lists them.
QString FilterOperatorCaption(FilterOperator op);
/// The operators a field of this type can be filtered with, in code order. None for binary
/// content: neither its text nor its values mean anything in a list, and reading them would
/// fetch every blob from the server.
std::vector<FilterOperator> FilterOperatorsFor(FieldType type);
/// "并且" / "或者".
QString FilterLinkCaption(FilterLink link);

/// A condition's value read once for the field's type, in the form the record test compares.
struct FilterOperand
{
    enum class Kind : std::uint8_t { Integer, Number, Boolean, Date, DateTime, Text };
    Kind kind = Kind::Text;
    std::int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    /// Date: "YYYY-MM-DD"; date-time: "YYYY-MM-DD HH:MM:SS"; text: the value as given.
    std::string text;
};

/// How the operator compares a field of this type: the text operators compare text whatever
/// the type.
FilterOperand::Kind FilterOperandKind(FieldType type, FilterOperator op);
/// Reads the value for the field's type and the operator; false when it is no such value.
bool ReadFilterOperand(FieldType type, FilterOperator op, const std::string &value,
                       FilterOperand &operand);

/// Whether the value text can be compared with a field of this type by the operator; when it
/// cannot, `why` tells the user (in Chinese) what is wrong with it.
bool FilterValueReadable(FieldType type, FilterOperator op, const std::string &value, QString &why);

} // namespace ko::client
