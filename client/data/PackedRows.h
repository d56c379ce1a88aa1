#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ko::client {

/// The encoded rows of a client dataset, many to a block: one allocation for a few hundred rows
/// instead of one per row. Stored bytes never move or change until clear(), so the address of a
/// row's bytes identifies its content for as long as the dataset is open.
class PackedRows
{
public:
    /// Room for `size` bytes, left for the caller to fill.
    char *allocate(std::size_t size);
    /// A copy of `bytes` that stays put until clear().
    std::string_view store(std::string_view bytes);
    /// Frees every block: every row stored so far is gone.
    void clear();
    /// Bytes of the blocks allocated.
    std::size_t capacity() const { return m_capacity; }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_capacity = 0;
};

} // namespace ko::client
