/*
 * Assembles a wire::Apply message for tests. The constructor sets the provider, the column list
 * and max_errors -1, and maxErrors or commandText can be chained afterwards. Each insert, modify
 * or remove appends one change row whose new values line up with the column order. columnIndex
 * maps column names to positions with schema::sameName.
 */
#include "tests/support/DeltaBuilder.h"

#include "protocol/WireConvert.h"
#include "shared/schema/Schema.h"

#include <stdexcept>

namespace ko::test {

DeltaBuilder::DeltaBuilder(std::string provider, std::vector<wire::Column> columns)
{
    m_apply.set_provider(std::move(provider));
    // Starts at -1 until maxErrors sets another value.
    m_apply.set_max_errors(-1);
    for (auto &c : columns)
        *m_apply.add_columns() = std::move(c);
}

DeltaBuilder &DeltaBuilder::commandText(const std::string &text)
{
    // The flag is set along with the text, so the message marks the text as given even when it is
    // empty.
    m_apply.set_has_command_text(true);
    m_apply.set_command_text(text);
    return *this;
}

DeltaBuilder &DeltaBuilder::maxErrors(int n)
{
    m_apply.set_max_errors(n);
    return *this;
}

int DeltaBuilder::columnIndex(const std::string &name) const
{
    for (int i = 0; i < m_apply.columns_size(); ++i)
        if (schema::sameName(m_apply.columns(i).name(), name))
            return i;
    // An unknown name throws instead of writing to a wrong position.
    throw std::invalid_argument("no column " + name);
}

DeltaBuilder &DeltaBuilder::insert(const std::map<std::string, Value> &values)
{
    auto *row = m_apply.add_rows();
    row->set_kind(wire::CHANGE_INSERT);
    // Every column starts as null, so any column not named in values is sent as null.
    for (int i = 0; i < m_apply.columns_size(); ++i)
        row->add_new_values()->set_null(true);
    for (const auto &[name, v] : values)
        wire::toWire(v, row->mutable_new_values(columnIndex(name)));
    return *this;
}

DeltaBuilder &DeltaBuilder::modify(const std::vector<Value> &oldRow,
                                   const std::map<std::string, Value> &changes)
{
    auto *row = m_apply.add_rows();
    row->set_kind(wire::CHANGE_MODIFY);
    // oldRow is written as given, so callers must pass it in column order.
    for (const Value &v : oldRow)
        wire::toWire(v, row->add_old_values());
    // New values start as unchanged, so only the named columns carry a change.
    for (int i = 0; i < m_apply.columns_size(); ++i)
        row->add_new_values()->set_unchanged(true);
    for (const auto &[name, v] : changes)
        wire::toWire(v, row->mutable_new_values(columnIndex(name)));
    return *this;
}

DeltaBuilder &DeltaBuilder::remove(const std::vector<Value> &oldRow)
{
    auto *row = m_apply.add_rows();
    row->set_kind(wire::CHANGE_DELETE);
    // A delete carries only old values and no new ones.
    for (const Value &v : oldRow)
        wire::toWire(v, row->add_old_values());
    return *this;
}

} // namespace ko::test
