#pragma once

#include "client/data/DataSetTypes.h"
#include "shared/Value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ko::client {

class PackedRows;

/// One row of a client dataset with what the change log needs of it.
///
/// An unchanged row keeps its cells in the packet row encoding, in bytes its dataset's
/// PackedRows holds (no allocation of its own, no Value per cell), and decodes a cell when it is
/// read. A row with a pending change, and an edit buffer, hold their cells decoded in `values`.
struct Record
{
    std::uint64_t id = 0;        ///< the row's bookmark
    std::uint64_t order = 0;     ///< rank in the order of arrival; rows inserted go between others
    std::string_view packed;     ///< every cell encoded while `values` is empty
    std::vector<Value> values;   ///< decoded cells: data fields, then calculated fields
    std::vector<Value> original; ///< as fetched, kept from the first change; empty otherwise
    UpdateStatus status = UpdateStatus::Unmodified;

    bool isPacked() const { return values.empty() && !packed.empty(); }
    /// The current value of a cell in either form.
    Value value(std::size_t index) const;
    /// The value the server knows the cell by.
    Value serverValue(std::size_t index) const;
    /// Sets a cell, keeping the row's form.
    void set(std::size_t index, Value value, PackedRows &store);
    /// The cells decoded, kept so until pack().
    std::vector<Value> &unpack();
    /// Encodes the cells into `store` and drops the decoded ones.
    void pack(PackedRows &store);
    /// Packs an unchanged row; a changed one keeps its decoded cells for the change log.
    void compact(PackedRows &store);
};

/// Reads the cells of rows in either form, remembering where the cells of the last packed row
/// start: reading a row's fields one after another then does not pass over the earlier cells
/// each time. A packed row's bytes never change where they lie (see PackedRows), so their
/// address tells the row apart without comparing or copying them; forget() must be called when
/// the store is cleared.
class CellReader
{
public:
    Value value(const Record &record, std::size_t index);
    void forget();

private:
    const char *m_row = nullptr;
    std::size_t m_size = 0;
    std::vector<std::size_t> m_offsets;
};

} // namespace ko::client
