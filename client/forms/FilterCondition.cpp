/*
 * Supplies the operator and link lists, their captions and the reading of a typed condition value
 * into the form the record test compares. The operator codes are ordered so that every code from
 * BeginsWith upward is a text operator. The field type together with the operator picks the
 * operand kind, and that kind decides how the value is parsed. FilterValueReadable runs the same
 * parse and turns a failure into a message for the user.
 */
#include "client/forms/FilterCondition.h"

#include "client/data/DisplayFormat.h"

#include <cmath>

namespace ko::client {

namespace {

bool isTextOperator(FilterOperator op)
{
    // Relies on the enum order: codes 6 to 11 are the text operators.
    return op >= FilterOperator::BeginsWith;
}

bool readBoolean(const std::string &text, bool &value)
{
    // Trimmed and lower-cased first, so " TRUE " and "1" both read as true.
    const QString t = QString::fromStdString(text).trimmed().toLower();
    if (t == "true" || t == "1" || t == QStringLiteral("是")) {
        value = true;
        return true;
    }
    if (t == "false" || t == "0" || t == QStringLiteral("否")) {
        value = false;
        return true;
    }
    return false;
}

} // namespace

const std::vector<FilterOperator> &AllFilterOperators()
{
    // Built once, as codes 0 to NotContains, which gives all twelve operators.
    static const std::vector<FilterOperator> all = [] {
        std::vector<FilterOperator> ops;
        for (int code = 0; code <= int(FilterOperator::NotContains); ++code)
            ops.push_back(FilterOperator(code));
        return ops;
    }();
    return all;
}

QString FilterOperatorCaption(FilterOperator op)
{
    static const char *const captions[]
            = {"等于", "不等于",     "大于", "大于或等于", "小于", "小于或等于",
               "始于", "并非起始于", "止于", "并非结束于", "包含", "不包含"};
    const auto code = std::size_t(op);
    // The captions are indexed by operator code. A code outside the table gives an empty caption.
    return code < std::size(captions) ? QString::fromUtf8(captions[code]) : QString();
}

std::vector<FilterOperator> FilterOperatorsFor(FieldType type)
{
    const auto &all = AllFilterOperators();
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
    case FieldType::Float:
    case FieldType::Decimal:
    case FieldType::Date:
    case FieldType::DateTime:
        // The first six codes are Equal through LessOrEqual, the comparisons that make sense for
        // numbers and dates.
        return {all.begin(), all.begin() + 6};
    case FieldType::Boolean:
        return {FilterOperator::Equal, FilterOperator::NotEqual};
    case FieldType::Blob:
        return {};
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Unknown:
        break;
    }
    // Text, Memo and Unknown fields get all twelve operators.
    return all;
}

QString FilterLinkCaption(FilterLink link)
{
    return link == FilterLink::And ? QStringLiteral("并且") : QStringLiteral("或者");
}

FilterOperand::Kind FilterOperandKind(FieldType type, FilterOperator op)
{
    using Kind = FilterOperand::Kind;
    if (isTextOperator(op))
        return Kind::Text;
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
        return Kind::Integer;
    case FieldType::Float:
    case FieldType::Decimal:
        return Kind::Number;
    case FieldType::Boolean:
        return Kind::Boolean;
    case FieldType::Date:
        return Kind::Date;
    case FieldType::DateTime:
        return Kind::DateTime;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Unknown:
        break;
    }
    return Kind::Text;
}

bool ReadFilterOperand(FieldType type, FilterOperator op, const std::string &value,
                       FilterOperand &operand)
{
    using Kind = FilterOperand::Kind;
    FilterOperand out;
    // Text operators make the kind Text whatever the field type, so "begins with 12" on an integer
    // field compares text.
    out.kind = FilterOperandKind(type, op);
    switch (out.kind) {
    case Kind::Integer:
        // A whole number as a list shows it ("1,050" or "1,050.00") reads as an integer.
        if (!DisplayFormat::readNumber(value, out.number) || out.number != std::floor(out.number)
            || std::fabs(out.number) >= 9.0e15)
            return false;
        // "1,050.00" reads as 1050 and passes, while "1.5" fails. The magnitude limit keeps the
        // value inside the range where a double holds whole numbers exactly, so the cast is exact.
        out.integer = std::int64_t(out.number);
        break;
    case Kind::Number:
        if (!DisplayFormat::readNumber(value, out.number))
            return false;
        break;
    case Kind::Boolean:
        if (!readBoolean(value, out.boolean))
            return false;
        break;
    case Kind::Date:
    case Kind::DateTime:
        if (!normaliseDateText(QString::fromStdString(value).trimmed().toStdString(), out.text))
            return false;
        // Keeps only "YYYY-MM-DD" of the normalised text, so a time typed with a date is ignored.
        if (out.kind == Kind::Date)
            out.text.resize(10);
        break;
    case Kind::Text:
        out.text = value;
        break;
    }
    // `operand` is assigned only on success. A failed read leaves the caller's operand untouched.
    operand = std::move(out);
    return true;
}

bool FilterValueReadable(FieldType type, FilterOperator op, const std::string &value, QString &why)
{
    FilterOperand operand;
    if (ReadFilterOperand(type, op, value, operand))
        return true;
    // Text never fails to read. For the other kinds `why` is set only here, after the read has
    // failed.
    const QString shown = QString::fromStdString(value);
    switch (FilterOperandKind(type, op)) {
    case FilterOperand::Kind::Integer:
        why = QStringLiteral("“%1”不是有效的整数，请重新输入条件值！").arg(shown);
        break;
    case FilterOperand::Kind::Number:
        why = QStringLiteral("“%1”不是有效的数值，请重新输入条件值！").arg(shown);
        break;
    case FilterOperand::Kind::Boolean:
        why = QStringLiteral("“%1”不是有效的逻辑值（True、False、是、否），请重新输入条件值！")
                      .arg(shown);
        break;
    case FilterOperand::Kind::Date:
        why = QStringLiteral("“%1”不是有效的日期，请按 2024-05-01 的格式输入条件值！").arg(shown);
        break;
    case FilterOperand::Kind::DateTime:
        why = QStringLiteral("“%1”不是有效的日期时间，请按 2024-05-01 08:30 的格式输入条件值！")
                      .arg(shown);
        break;
    case FilterOperand::Kind::Text:
        break;
    }
    return false;
}

} // namespace ko::client
