/*
 * Tests a dataset's current row against a list of filter conditions. Each condition is first
 * prepared: its field is looked up and its value is read once for the field's type. The prepared
 * lines are then combined strictly left to right. ConditionFilter keeps the prepared lines in a
 * shared cache and rebuilds them only when the slot's generation changes, when a different dataset
 * is passed, or when a field at a prepared index no longer has the same name and type. Accepts
 * prepares its lines afresh on every call. Any exception while testing makes the row fail rather
 * than escape.
 */
#include "client/forms/ConditionFilter.h"

#include "client/data/ClientDataSet.h"
#include "client/data/DisplayFormat.h"
#include "client/forms/FilterConditionStore.h"

#include <QString>

#include <limits>
#include <string_view>

namespace ko::client {

namespace {

using Kind = FilterOperand::Kind;

/// A condition with its field found and its value read, ready to test row after row.
struct Prepared
{
    FilterLink link = FilterLink::And;
    FilterOperator op = FilterOperator::Equal;
    // holds returns false at once for -1, so a condition on an unknown field rejects every row.
    int field = -1; ///< index in the dataset; -1: no such field
    FieldType type = FieldType::Unknown;
    std::string name;      ///< the field's name as the dataset spells it
    // False when the typed value does not parse for the field's type; such a condition never
    // holds.
    bool readable = false; ///< the value could be read for the field's type
    FilterOperand operand;
    QString textOperand; ///< for the locale-aware comparison of text
};

Prepared prepare(const ClientDataSet &dataSet, const FilterCondition &condition)
{
    Prepared p;
    p.link = condition.link;
    p.op = condition.op;
    p.name = condition.fieldName;
    // When the field is missing, the condition keeps the spelling it was written with, so
    // stillFits can tell later whether the field has appeared.
    const Field *field = dataSet.findField(condition.fieldName);
    if (!field)
        return p;
    p.field = field->index();
    p.type = field->dataType();
    // The dataset's spelling replaces the condition's, because stillFits compares against the
    // field's own name.
    p.name = field->fieldName();
    p.readable = ReadFilterOperand(p.type, p.op, condition.value, p.operand);
    if (p.operand.kind == Kind::Text)
        p.textOperand = QString::fromStdString(p.operand.text);
    return p;
}

/// Whether the prepared field is still the field of that index: fields are made again when a
/// dataset is opened on other columns.
bool stillFits(const ClientDataSet &dataSet, const Prepared &p)
{
    // A condition prepared for a missing field stays valid only while that field is still missing.
    // An index that falls outside the current fields forces the lines to be prepared again.
    if (p.field < 0 || p.field >= dataSet.fieldCount())
        return p.field < 0 && !dataSet.findField(p.name);
    const Field &f = dataSet.field(p.field);
    return f.dataType() == p.type && f.fieldName() == p.name;
}

std::string_view trimmed(std::string_view s)
{
    // Blanks and control characters at either end, as a list shows them trimmed.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// `sign` is the sign of cell minus operand. The text operators have no meaning here and yield
// false.
bool testDifference(FilterOperator op, int sign)
{
    switch (op) {
    case FilterOperator::Equal:
        return sign == 0;
    case FilterOperator::NotEqual:
        return sign != 0;
    case FilterOperator::Greater:
        return sign > 0;
    case FilterOperator::GreaterOrEqual:
        return sign >= 0;
    case FilterOperator::Less:
        return sign < 0;
    case FilterOperator::LessOrEqual:
        return sign <= 0;
    default:
        return false;
    }
}

template<typename T>
int signOf(const T &a, const T &b)
{
    // Only operator< is used, so the same template serves integers, doubles and string_views.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An empty value begins and ends every text and is found in every text, so BeginsWith, EndsWith
// and Contains hold for every row and their negations hold for none.
bool testText(FilterOperator op, std::string_view text, std::string_view value)
{
    const bool longEnough = text.size() >= value.size();
    switch (op) {
    case FilterOperator::BeginsWith:
        return text.starts_with(value);
    case FilterOperator::NotBeginsWith:
        return !text.starts_with(value);
    case FilterOperator::EndsWith:
        return longEnough && text.ends_with(value);
    case FilterOperator::NotEndsWith:
        return !(longEnough && text.ends_with(value));
    case FilterOperator::Contains:
        return text.find(value) != std::string_view::npos;
    case FilterOperator::NotContains:
        return text.find(value) == std::string_view::npos;
    default:
        return false;
    }
}

/// The text of a date cell in the stored form, whatever form it arrived in.
bool dateText(const Value &v, std::string &out)
{
    // Date-time values already carry their stored text. Text cells hold only if normaliseDateText
    // can bring them to that form.
    if (v.isDateTime()) {
        out = v.dateTime().text;
        return true;
    }
    return v.isText() && normaliseDateText(v.text(), out);
}

bool holds(const ClientDataSet &dataSet, const Prepared &p)
{
    if (p.field < 0 || !p.readable)
        return false;
    const Field &f = dataSet.field(p.field);
    // A Null cell in a non-text field fails any comparison made as text. Text and Unknown fields
    // go on, and their empty text is compared.
    if (p.operand.kind == Kind::Text && !isTextType(p.type) && p.type != FieldType::Unknown
        && f.isNull())
        return false;
    switch (p.operand.kind) {
    case Kind::Text: {
        // BeginsWith and the operators after it compare the raw value. The comparison operators
        // compare the shown text below.
        if (p.op >= FilterOperator::BeginsWith) {
            // The cell's own text where it is one: no copy for every row.
            const Value v = f.value();
            if (v.isText())
                return testText(p.op, v.text(), p.operand.text);
            return testText(p.op, v.isBytes() ? v.bytes().data : v.toText(), p.operand.text);
        }
        // Equality is first checked byte for byte on the trimmed display text. Only when the two
        // differ does the locale-aware order decide, which keeps Equal exact.
        const std::string shown = f.displayText();
        const std::string_view t = trimmed(shown);
        if (t == p.operand.text)
            return testDifference(p.op, 0);
        const int d = QString::localeAwareCompare(QString::fromUtf8(t.data(), qsizetype(t.size())),
                                                  p.textOperand);
        return testDifference(p.op, signOf(d, 0));
    }
    case Kind::Integer: {
        const Value v = f.value();
        double number = 0;
        // An integer cell is compared with the integer operand. A double or numeric text cell is
        // compared with `number`, which ReadFilterOperand fills as well.
        if (v.isInt() || v.isBool())
            return testDifference(p.op, signOf(v.toInt(), p.operand.integer));
        if (v.isDouble())
            return testDifference(p.op, signOf(v.toDouble(), p.operand.number));
        if (v.isText() && DisplayFormat::readNumber(v.text(), number))
            return testDifference(p.op, signOf(number, p.operand.number));
        return false;
    }
    case Kind::Number: {
        const Value v = f.value();
        double number = 0;
        if (v.isNumber())
            number = v.toDouble();
        else if (!v.isText() || !DisplayFormat::readNumber(v.text(), number))
            return false;
        return testDifference(p.op, signOf(number, p.operand.number));
    }
    case Kind::Boolean: {
        const Value v = f.value();
        if (!v.isBool() && !v.isInt())
            return false;
        // A match counts as sign 0 and a mismatch as 1. Only Equal and NotEqual are offered for
        // boolean fields.
        return testDifference(p.op, v.toBool() == p.operand.boolean ? 0 : 1);
    }
    case Kind::Date:
    case Kind::DateTime: {
        std::string text;
        if (!dateText(f.value(), text))
            return false;
        std::string_view cell = text;
        if (p.operand.kind == Kind::Date)
            cell = cell.substr(0, 10);
        return testDifference(p.op, signOf(cell, std::string_view(p.operand.text)));
    }
    }
    return false;
}

/// Strictly left to right: each further line joins the result so far, ((A or B) and C). A
/// line whose result cannot change the outcome is not tested.
bool combine(const ClientDataSet &dataSet, const std::vector<Prepared> &lines)
{
    // With no lines the result stays true and every row passes. Example: A false, then B joined by
    // Or and true, then C joined by And and false gives (false || true) && false = false, and C is
    // still tested.
    bool result = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Prepared &p = lines[i];
        if (i == 0)
            result = holds(dataSet, p);
        else if (p.link == FilterLink::And)
            result = result && holds(dataSet, p);
        else
            result = result || holds(dataSet, p);
    }
    return result;
}

} // namespace

struct ConditionFilter::Compiled
{
    // Starts at the maximum so the first call never matches a slot's generation, and the lines are
    // always prepared once.
    std::uint64_t generation = std::numeric_limits<std::uint64_t>::max();
    // Compared only as an address, to notice that the filter is running on another dataset.
    const ClientDataSet *dataSet = nullptr;
    std::vector<Prepared> lines;
};

ConditionFilter::ConditionFilter(std::shared_ptr<const FilterConditionSlot> slot)
    : m_slot(std::move(slot))
    , m_compiled(std::make_shared<Compiled>())
{}

bool ConditionFilter::operator()(ClientDataSet &dataSet) const noexcept
{
    try {
        if (!m_slot)
            return true;
        Compiled &c = *m_compiled;
        // Every prepared field is checked on each call, because a dataset reopened on other
        // columns rebuilds its fields without changing the generation.
        bool fits = c.generation == m_slot->generation && c.dataSet == &dataSet;
        for (std::size_t i = 0; fits && i < c.lines.size(); ++i)
            fits = stillFits(dataSet, c.lines[i]);
        if (!fits) {
            c.lines.clear();
            for (const FilterCondition &condition : m_slot->conditions)
                c.lines.push_back(prepare(dataSet, condition));
            c.generation = m_slot->generation;
            c.dataSet = &dataSet;
        }
        // The cache sits behind a shared_ptr, so this const, noexcept call can refresh it and
        // copies of the filter share one cache.
        return combine(dataSet, c.lines);
    } catch (...) {
        return false;
    }
}

bool ConditionFilter::Accepts(ClientDataSet &dataSet,
                              const std::vector<FilterCondition> &conditions)
{
    // No cache is used here: every call prepares each condition again.
    std::vector<Prepared> lines;
    for (const FilterCondition &condition : conditions)
        lines.push_back(prepare(dataSet, condition));
    try {
        return combine(dataSet, lines);
    } catch (...) {
        return false;
    }
}

} // namespace ko::client
