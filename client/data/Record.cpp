#include "client/data/Record.h"

#include "client/data/PackedRows.h"
#include "protocol/RowCodec.h"
#include "shared/Error.h"

namespace ko::client {

Value Record::value(std::size_t index) const
{
    return isPacked() ? wire::RowCodec::cellAt(packed, index) : values[index];
}

Value Record::serverValue(std::size_t index) const
{
    return original.empty() ? value(index) : original[index];
}

void Record::set(std::size_t index, Value value, PackedRows &store)
{
    if (!isPacked()) {
        values[index] = std::move(value);
        return;
    }
    unpack()[index] = std::move(value);
    pack(store);
}

std::vector<Value> &Record::unpack()
{
    if (isPacked()) {
        values = wire::RowCodec::decodeRow(packed);
        packed = {};
    }
    return values;
}

void Record::pack(PackedRows &store)
{
    if (values.empty())
        return;
    std::string bytes;
    for (const Value &v : values)
        wire::RowCodec::appendValue(bytes, v);
    packed = store.store(bytes);
    std::vector<Value>().swap(values);
}

void Record::compact(PackedRows &store)
{
    if (status == UpdateStatus::Unmodified)
        pack(store);
}

Value CellReader::value(const Record &record, std::size_t index)
{
    if (!record.isPacked())
        return record.values[index];
    const std::string_view row = record.packed;
    if (row.data() != m_row || row.size() != m_size)
        m_offsets.clear();
    // Only as far as the cell read: a filter or a sort reading one early field of each row
    // does not pass over the rest of it.
    m_row = nullptr; // a row that fails to read must not count as known
    wire::RowCodec::cellOffsetsUpTo(row, m_offsets, index);
    m_row = row.data();
    m_size = row.size();
    if (index >= m_offsets.size())
        throw Error("Malformed packet: the row data ends early");
    return wire::RowCodec::cellAt(row.substr(m_offsets[index]), 0);
}

void CellReader::forget()
{
    m_row = nullptr;
    m_size = 0;
}

} // namespace ko::client
