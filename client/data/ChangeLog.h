#pragma once

#include "kodata.pb.h"

#include <unordered_set>
#include <vector>

namespace ko::client {

class Field;
struct Record;

/// The rows with a pending change, in the order they were first changed.
class ChangeLog
{
public:
    void note(Record *record);
    void forget(const Record *record);
    /// Forgets many rows in one pass over the log.
    void forget(std::vector<const Record *> records);
    void clear()
    {
        m_records.clear();
        m_noted.clear();
    }
    int count() const { return int(m_records.size()); }
    const std::vector<Record *> &records() const { return m_records; }

    /// The delta of every pending change over the given data fields; `rows` receives the record
    /// of each delta row.
    wire::Apply buildDelta(const std::vector<Field *> &fields, std::vector<Record *> &rows) const;
    /// Takes the server's values of an applied row (columns it did not deliver keep theirs) and
    /// makes the row unchanged.
    static void merge(Record &record, const wire::Row &refreshed);

private:
    std::vector<Record *> m_records;
    // Whether a row is in the log, answered without a walk through it: a list that gains
    // thousands of rows before an apply (an import) would otherwise note them in square time.
    std::unordered_set<const Record *> m_noted;
};

} // namespace ko::client
