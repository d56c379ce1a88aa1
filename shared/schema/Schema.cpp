/*
 * Implements the case-insensitive name matching used across the schema. It also implements the
 * TableDef and ProviderDef lookups, which return the first column whose name matches, or nullptr.
 */
#include "shared/schema/Schema.h"

#include <algorithm>

namespace ko::schema {

namespace {
char lower(char c)
{
    // Only A to Z are folded; every other byte, including each byte of a multibyte caption, is
    // compared as it is.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
} // namespace

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

std::string lowerName(std::string_view name)
{
    std::string out(name);
    for (char &c : out)
        c = lower(c);
    return out;
}

const ColumnDef *TableDef::column(std::string_view wanted) const
{
    for (const auto &c : columns)
        if (sameName(c.name, wanted))
            return &c;
    return nullptr;
}

bool TableDef::isKeyColumn(std::string_view wanted) const
{
    // Checks only the listed key. For tables set up by keyAll or noKey the list is empty, so this
    // is always false.
    return std::any_of(key.begin(), key.end(), [&](const auto &k) { return sameName(k, wanted); });
}

const ColumnDef *ProviderDef::readOnlyColumn(std::string_view wanted) const
{
    for (const auto &c : readOnly)
        if (sameName(c.name, wanted))
            return &c;
    return nullptr;
}

} // namespace ko::schema
