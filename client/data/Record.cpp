#include "client/data/Record.h"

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

void Record::set(std::size_t index, Value value)
{
    if (!isPacked()) {
        values[index] = std::move(value);
        return;
    }
    unpack()[index] = std::move(value);
    pack();
}

std::vector<Value> &Record::unpack()
{
    if (isPacked()) {
        values = wire::RowCodec::decodeRow(packed);
        std::string().swap(packed);
    }
    return values;
}

void Record::pack()
{
    if (values.empty())
        return;
    std::string bytes;
    for (const Value &v : values)
        wire::RowCodec::appendValue(bytes, v);
    packed.assign(bytes); // a copy of exactly the encoded size, without the growth slack
    std::vector<Value>().swap(values);
}

void Record::compact()
{
    if (status == UpdateStatus::Unmodified)
        pack();
}

Value CellReader::value(const Record &record, std::size_t index)
{
    if (!record.isPacked())
        return record.values[index];
    if (record.packed != m_row) {
        m_row.clear(); // a row that fails to read must not count as known
        wire::RowCodec::cellOffsets(record.packed, m_offsets);
        m_row.assign(record.packed);
    }
    if (index >= m_offsets.size())
        throw Error("Malformed packet: the row data ends early");
    return wire::RowCodec::cellAt(std::string_view(m_row).substr(m_offsets[index]), 0);
}

} // namespace ko::client
