#pragma once

#include "client/data/DataSetTypes.h"
#include "shared/Value.h"

#include <vector>

namespace ko::client {

struct Record;

/// How client datasets compare values: Nulls first, numbers by value, text without regard to
/// letter case (ASCII), everything else by its text.
class RecordOrder
{
public:
    /// Negative, zero or positive.
    static int compare(const Value &a, const Value &b);
    /// Sorts by one field, keeping the order of arrival among equal values.
    static void sort(std::vector<Record *> &rows, int fieldIndex, bool descending);
    /// Merges rows into rows sorted so, each key decoded once.
    static void merge(std::vector<Record *> &sorted, std::vector<Record *> rows, int fieldIndex,
                      bool descending);
    /// Whether `a` comes before `b` in that order (field -1: the order of arrival alone).
    static bool before(const Record &a, const Record &b, int fieldIndex, bool descending);
    /// Whether a field's value matches a locate key.
    static bool matches(const Value &fieldValue, const Value &key, LocateOptions options);
};

} // namespace ko::client
