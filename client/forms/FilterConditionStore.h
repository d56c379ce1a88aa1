#pragma once

#include "client/forms/FilterCondition.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ko::client {

/// The conditions of one window's dataset as the store holds them. A filter in force keeps its
/// slot alive and reads the conditions from it, so that it never refers to a dialog, a window
/// or a dataset that is gone.
struct FilterConditionSlot
{
    std::vector<FilterCondition> conditions;
    /// Changes with every new list, so that a filter knows to read it afresh.
    std::uint64_t generation = 0;
};

/// The condition lists of the program run, one per window and dataset ("窗口名.数据集名"): the
/// only place where the conditions live between two uses of the filter dialog.
class FilterConditionStore
{
public:
    /// The store of this program run.
    static FilterConditionStore &Global();

    /// The conditions last confirmed under `key`; none when there are none.
    std::vector<FilterCondition> conditions(const std::string &key) const;
    /// Replaces the conditions under `key` (an empty list keeps the key with no conditions).
    void setConditions(const std::string &key, std::vector<FilterCondition> conditions);
    /// The slot of `key`, made empty when there is none yet.
    std::shared_ptr<const FilterConditionSlot> slot(const std::string &key);

private:
    std::map<std::string, std::shared_ptr<FilterConditionSlot>> m_slots;
    std::uint64_t m_generation = 0;
};

} // namespace ko::client
