#pragma once

#include "client/forms/FilterCondition.h"

#include <memory>
#include <vector>

namespace ko::client {

class ClientDataSet;
struct FilterConditionSlot;

/// The record test of the condition filter, as a dataset's onFilterRecord handler: it reads the
/// conditions from their slot of the condition store, so it outlives the dialog that set them.
/// Lines are combined strictly left to right: ((A or B) and C). It never throws, because the
/// dataset runs it while a grid paints and fetches: a field that is Null (except a text field,
/// whose text is then empty), a value that cannot be read for the field's type, or a field the
/// dataset does not have makes the condition false.
class ConditionFilter
{
public:
    explicit ConditionFilter(std::shared_ptr<const FilterConditionSlot> slot);

    bool operator()(ClientDataSet &dataSet) const noexcept;

    /// Tests the dataset's current row (or the row a filter looks at) against `conditions`.
    static bool Accepts(ClientDataSet &dataSet, const std::vector<FilterCondition> &conditions);

private:
    struct Compiled;
    std::shared_ptr<const FilterConditionSlot> m_slot;
    std::shared_ptr<Compiled> m_compiled; // the conditions read for the dataset's fields
};

} // namespace ko::client
