/*
 * Keeps the changed records in the order they were first noted and turns them into the wire apply
 * request. The request describes a column for each field, then one delta row for each noted
 * record. merge folds the server's refreshed row back into a record and marks it unmodified. The
 * rows vector filled by buildDelta matches the delta rows one for one.
 */
#include "client/data/ChangeLog.h"

#include "client/data/Field.h"
#include "client/data/Record.h"
#include "protocol/WireConvert.h"

#include <algorithm>
#include <functional>

namespace ko::client {

namespace {

// Inserted and Deleted map directly; every other status, Modified included, is sent as a modify.
wire::ChangeKind kindOf(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::Inserted:
        return wire::CHANGE_INSERT;
    case UpdateStatus::Deleted:
        return wire::CHANGE_DELETE;
    default:
        return wire::CHANGE_MODIFY;
    }
}

void addColumn(wire::Apply &delta, const Field &f)
{
    wire::Column *c = delta.add_columns();
    c->set_name(f.fieldName());
    c->set_type(wire::toWire(f.dataType()));
    c->set_size(f.size());
    c->set_key(f.isKey());
    c->set_writable(f.writable());
    c->set_read_only(f.readOnlyColumn());
    c->set_origin_table(f.originTable());
}

void addRow(wire::Apply &delta, const Record &r, std::size_t columns)
{
    wire::DeltaRow *row = delta.add_rows();
    row->set_kind(kindOf(r.status));
    // Modifies and deletes carry the old value of every column; inserts carry none, and deletes
    // stop after them.
    if (r.status != UpdateStatus::Inserted)
        for (std::size_t i = 0; i < columns; ++i)
            wire::toWire(r.original[i], row->add_old_values());
    if (r.status == UpdateStatus::Deleted)
        return;
    for (std::size_t i = 0; i < columns; ++i) {
        // A modified value equal to its original, or a blob not yet read, is sent as unchanged.
        // For an insert, only pending blobs are.
        const bool same = r.status == UpdateStatus::Modified && r.values[i] == r.original[i];
        if (same || r.values[i].isPendingBlob())
            row->add_new_values()->set_unchanged(true);
        else
            wire::toWire(r.values[i], row->add_new_values());
    }
}

} // namespace

void ChangeLog::note(Record *record)
{
    // The set stops duplicates, so noting a record twice adds nothing; the vector keeps
    // first-noted order.
    if (m_noted.insert(record).second)
        m_records.push_back(record);
}

void ChangeLog::forget(const Record *record)
{
    // The vector is searched only when the record was actually noted.
    if (m_noted.erase(record) > 0)
        std::erase(m_records, record);
}

void ChangeLog::forget(std::vector<const Record *> records)
{
    for (const Record *r : records)
        m_noted.erase(r);
    // Sorting lets each check be a binary search instead of a scan of the whole list; std::less<>
    // gives pointers a total order.
    std::sort(records.begin(), records.end(), std::less<>());
    std::erase_if(m_records, [&](const Record *r) {
        return std::binary_search(records.begin(), records.end(), r, std::less<>());
    });
}

wire::Apply ChangeLog::buildDelta(const std::vector<Field *> &fields,
                                  std::vector<Record *> &rows) const
{
    wire::Apply delta;
    for (const Field *f : fields)
        addColumn(delta, *f);
    // rows is refilled in the same order as the delta rows, so entry i stands for delta row i.
    rows.clear();
    for (Record *r : m_records) {
        addRow(delta, *r, fields.size());
        rows.push_back(r);
    }
    return delta;
}

void ChangeLog::merge(Record &record, const wire::Row &refreshed)
{
    // The record is unpacked before its values are read or replaced.
    record.unpack();
    // Only the columns both the record and the reply hold are merged.
    const std::size_t n = std::min(record.values.size(), std::size_t(refreshed.values_size()));
    for (std::size_t i = 0; i < n; ++i) {
        const wire::Value &v = refreshed.values(int(i));
        // An unchanged or unset value keeps the local one.
        if (v.kind_case() == wire::Value::kUnchanged || v.kind_case() == wire::Value::KIND_NOT_SET)
            continue;
        // A blob the row already holds stays; one it never read is read again when needed.
        if (v.kind_case() == wire::Value::kBlobOmitted && record.values[i].isBytes())
            continue;
        record.values[i] = wire::fromWire(v);
    }
    // With its original cleared and its status Unmodified, the record no longer counts as changed.
    record.original.clear();
    record.status = UpdateStatus::Unmodified;
}

} // namespace ko::client
