/*
 * Holds one slot of conditions per key and hands the slots out as shared pointers. A filter keeps
 * reading a slot after the dialog is gone. Each new list takes a store-wide generation number,
 * which tells filters to prepare the list again.
 */
#include "client/forms/FilterConditionStore.h"

namespace ko::client {

FilterConditionStore &FilterConditionStore::Global()
{
    static FilterConditionStore store;
    return store;
}

std::vector<FilterCondition> FilterConditionStore::conditions(const std::string &key) const
{
    const auto it = m_slots.find(key);
    // Looking up a key never creates it, unlike slot.
    return it == m_slots.end() ? std::vector<FilterCondition>() : it->second->conditions;
}

void FilterConditionStore::setConditions(const std::string &key,
                                         std::vector<FilterCondition> conditions)
{
    // The existing slot is updated in place, so filters already holding it see the new list. The
    // counter is shared by all keys, so every call gets a new, nonzero generation.
    auto &slot = m_slots[key];
    if (!slot)
        slot = std::make_shared<FilterConditionSlot>();
    slot->conditions = std::move(conditions);
    slot->generation = ++m_generation;
}

std::shared_ptr<const FilterConditionSlot> FilterConditionStore::slot(const std::string &key)
{
    auto &slot = m_slots[key];
    if (!slot)
        slot = std::make_shared<FilterConditionSlot>();
    return slot;
}

} // namespace ko::client
