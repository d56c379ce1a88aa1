/*
 * Orders and matches client dataset rows by one field. compare() is the single value ordering:
 * Nulls first, two numbers by value, otherwise case-folded byte text. sort() and merge() decode
 * each row's key once into (value, record) pairs and order them with keyOrder. keyOrder breaks
 * ties by the rows' arrival rank, so equal keys keep arrival order even under the unstable
 * std::sort. before() applies the same rule to two rows, and matches() tests a locate key against
 * a field value.
 */
#include "client/data/RecordOrder.h"

#include "client/data/Record.h"

#include <algorithm>

namespace ko::client {

namespace {

/// ASCII letters folded to lower case; other bytes (UTF-8 sequences included) stay as they are.
inline unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Compares byte by byte after optional folding; when one text is a prefix of the other the shorter
// comes first, so "ab" < "abc", and "abc" against "ABD" folds to 'c' < 'd' and gives -1.
int compareText(std::string_view a, std::string_view b, bool caseInsensitive)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (caseInsensitive) {
            // Folded here rather than by std::tolower, which consults the locale for every byte
            // (sorting a long list spends its time there) and, under a single-byte locale, would
            // fold bytes of UTF-8 sequences too.
            x = foldAscii(x);
            y = foldAscii(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareNumbers(const Value &a, const Value &b)
{
    // Two integers are compared exactly rather than through double, which cannot hold every large
    // integer.
    if (a.isInt() && b.isInt())
        return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

int RecordOrder::compare(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isNumber() && b.isNumber())
        return compareNumbers(a, b);
    if (a.isText() && b.isText()) // no copies: sorting compares texts most of the time
        return compareText(a.text(), b.text(), true);
    // Mixed kinds compare by text: the number 10 against the text "9" compares "10" with "9" and
    // comes first, since '1' < '9'.
    return compareText(a.toText(), b.toText(), true);
}

namespace {

using Keyed = std::vector<std::pair<Value, Record *>>;

// Each key is decoded once rather than at every comparison.
Keyed keyed(const std::vector<Record *> &rows, int fieldIndex)
{
    Keyed out;
    out.reserve(rows.size());
    for (Record *r : rows)
        out.emplace_back(r->value(std::size_t(fieldIndex)), r);
    return out;
}

auto keyOrder(bool descending)
{
    return [descending](const Keyed::value_type &a, const Keyed::value_type &b) {
        const int c = RecordOrder::compare(a.first, b.first);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.second->order < b.second->order;
    };
}

} // namespace

void RecordOrder::sort(std::vector<Record *> &rows, int fieldIndex, bool descending)
{
    Keyed sorted = keyed(rows, fieldIndex);
    std::sort(sorted.begin(), sorted.end(), keyOrder(descending));
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k] = sorted[k].second;
}

// `sorted` must already be in this field's order and direction, because std::merge relies on it;
// `rows` is taken by value, so sorting its keys leaves the caller's vector untouched.
void RecordOrder::merge(std::vector<Record *> &sorted, std::vector<Record *> rows, int fieldIndex,
                        bool descending)
{
    const Keyed shown = keyed(sorted, fieldIndex);
    Keyed added = keyed(rows, fieldIndex);
    std::sort(added.begin(), added.end(), keyOrder(descending));
    Keyed merged;
    merged.reserve(shown.size() + added.size());
    std::merge(shown.begin(), shown.end(), added.begin(), added.end(), std::back_inserter(merged),
               keyOrder(descending));
    sorted.resize(merged.size());
    for (std::size_t k = 0; k < merged.size(); ++k)
        sorted[k] = merged[k].second;
}

bool RecordOrder::before(const Record &a, const Record &b, int fieldIndex, bool descending)
{
    if (fieldIndex >= 0) {
        const auto i = std::size_t(fieldIndex);
        const int c = compare(a.value(i), b.value(i));
        if (c != 0)
            return descending ? c > 0 : c < 0;
    }
    return a.order < b.order;
}

bool RecordOrder::matches(const Value &fieldValue, const Value &key, LocateOptions options)
{
    if (fieldValue.isNull() || key.isNull())
        return fieldValue.isNull() && key.isNull();
    if (fieldValue.isNumber() && key.isNumber())
        return compareNumbers(fieldValue, key) == 0;
    std::string text = fieldValue.toText();
    const std::string wanted = key.toText();
    // A partial key compares only the field's leading characters: field "Smithers" against key
    // "smith", case-insensitive, becomes "Smith" and matches; a field text shorter than the key
    // never matches.
    if (options.partialKey && text.size() > wanted.size())
        text.resize(wanted.size());
    return compareText(text, wanted, options.caseInsensitive) == 0;
}

} // namespace ko::client
