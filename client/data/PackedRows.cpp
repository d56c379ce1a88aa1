#include "client/data/PackedRows.h"

#include <cstring>

namespace ko::client {

namespace {

// Large enough that the few bytes left at the end of each block do not count, small enough that
// a short list does not hold much more than it needs.
constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

char *PackedRows::allocate(std::size_t size)
{
    if (size > BlockSize / 4) { // a long row gets a block of its own; the current one stays
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_capacity += size;
        return m_blocks.back().get();
    }
    if (size > m_left) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        m_capacity += BlockSize;
        m_next = m_blocks.back().get();
        m_left = BlockSize;
    }
    char *at = m_next;
    m_next += size;
    m_left -= size;
    return at;
}

std::string_view PackedRows::store(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    char *at = allocate(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    return {at, bytes.size()};
}

void PackedRows::clear()
{
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_capacity = 0;
}

} // namespace ko::client
