#pragma once

#include "client/data/DataSetTypes.h"
#include "shared/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ko::client {

/// One row of a client dataset with what the change log needs of it.
///
/// An unchanged row keeps its cells in the packet row encoding, one allocation per row instead
/// of a Value (and often a text) per cell, and decodes a cell when it is read. A row with a
/// pending change, and an edit buffer, hold their cells decoded in `values`.
struct Record
{
    std::uint64_t id = 0;        ///< the row's bookmark
    std::string packed;          ///< every cell encoded while `values` is empty
    std::vector<Value> values;   ///< decoded cells: data fields, then calculated fields
    std::vector<Value> original; ///< as fetched, kept from the first change; empty otherwise
    UpdateStatus status = UpdateStatus::Unmodified;

    bool isPacked() const { return values.empty() && !packed.empty(); }
    /// The current value of a cell in either form.
    Value value(std::size_t index) const;
    /// The value the server knows the cell by.
    Value serverValue(std::size_t index) const;
    /// Sets a cell, keeping the row's form.
    void set(std::size_t index, Value value);
    /// The cells decoded, kept so until pack().
    std::vector<Value> &unpack();
    /// Encodes the cells and drops the decoded ones.
    void pack();
    /// Packs an unchanged row; a changed one keeps its decoded cells for the change log.
    void compact();
};

/// Reads the cells of rows in either form, remembering where the cells of the last packed row
/// start: reading a row's fields one after another then does not pass over the earlier cells
/// each time. The offsets belong to a copy of the row's bytes, so a row changed since can never
/// be read with stale offsets.
class CellReader
{
public:
    Value value(const Record &record, std::size_t index);

private:
    std::string m_row;
    std::vector<std::size_t> m_offsets;
};

} // namespace ko::client
