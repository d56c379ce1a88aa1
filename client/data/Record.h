#pragma once

#include "client/data/DataSetTypes.h"
#include "shared/Value.h"

#include <cstdint>
#include <vector>

namespace ko::client {

/// One row of a client dataset with what the change log needs of it.
struct Record
{
    std::uint64_t id = 0;        ///< the row's bookmark
    std::vector<Value> values;   ///< current values: data fields, then calculated fields
    std::vector<Value> original; ///< as fetched, kept from the first change; empty otherwise
    UpdateStatus status = UpdateStatus::Unmodified;

    /// The values the server knows the row by.
    const std::vector<Value> &serverValues() const { return original.empty() ? values : original; }
};

} // namespace ko::client
