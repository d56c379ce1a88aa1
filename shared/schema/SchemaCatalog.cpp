/*
 * Builds the table and provider catalogue by running definition functions through a SchemaBuilder.
 * index() then stores lower-cased names with their positions in sorted vectors, which table() and
 * provider() binary-search. Lookups return pointers into m_tables and m_providers. instance()
 * builds the shared catalogue once and throws on the first fault problems() reports, while
 * fromDefinition() gets only the duplicate-name check of index().
 */
#include "shared/schema/SchemaCatalog.h"

#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

#include <algorithm>
#include <stdexcept>

namespace ko::schema {

namespace {

template<typename Named>
void reportDuplicates(const std::vector<Named> &items, const std::string &where,
                      std::vector<std::string> &out)
{
    // Each item is compared with all earlier ones and reported at most once: names A, B, A, A give
    // messages for positions 2 and 3, and the break keeps position 3 from getting a second
    // message.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(items[i].name, items[j].name)) {
                out.push_back("duplicate column " + items[i].name + " in " + where);
                break;
            }
}

void checkTable(const TableDef &t, std::vector<std::string> &out)
{
    reportDuplicates(t.columns, t.name, out);
    // Tables keyed on all columns or on none have no key list to check; only an explicit key must
    // be non-empty and name existing columns.
    if (t.keyKind != KeyKind::Columns)
        return;
    if (t.key.empty())
        out.push_back("table " + t.name + " has an empty row key");
    for (const auto &k : t.key)
        if (!t.column(k))
            out.push_back("key column " + k + " not in " + t.name);
}

template<typename Index>
const std::size_t *findIn(const Index &index, std::string_view name)
{
    // The index is sorted by lower-cased name, so the query is lower-cased too and only the name
    // is compared; the entry found must match exactly, otherwise nullptr is returned.
    const std::string key = lowerName(name);
    auto it = std::lower_bound(
            index.begin(), index.end(), key,
            [](const auto &entry, const std::string &k) { return entry.first < k; });
    return (it != index.end() && it->first == key) ? &it->second : nullptr;
}

} // namespace

const SchemaCatalog &SchemaCatalog::instance()
{
    // Built on the first call; if the lambda throws, a later call tries again. index() must run
    // after every area function, since problems() looks tables up through it.
    static const SchemaCatalog catalog = [] {
        SchemaCatalog c;
        SchemaBuilder b(c);
        defineSystemDatabase(b);
        defineAdministration(b);
        defineBaseData(b);
        defineCustomers(b);
        definePersonnel(b);
        defineOtherAreas(b);
        defineGenericProviders(b);
        defineReportModule(b);
        c.index();
        if (const auto faults = c.problems(); !faults.empty())
            throw std::logic_error("schema: " + faults.front());
        return c;
    }();
    return catalog;
}

SchemaCatalog SchemaCatalog::fromDefinition(const std::function<void(SchemaBuilder &)> &define)
{
    SchemaCatalog c;
    SchemaBuilder b(c);
    define(b);
    c.index();
    return c;
}

void SchemaCatalog::index()
{
    // Clearing first makes a rebuild possible. Sorting orders by lower-cased name, so names that
    // differ only in case, such as DQ and dq, end up adjacent and are rejected.
    auto build = [](auto &index, const auto &items, const char *what) {
        index.clear();
        for (std::size_t i = 0; i < items.size(); ++i)
            index.emplace_back(lowerName(items[i].name), i);
        std::sort(index.begin(), index.end());
        auto dup = std::adjacent_find(index.begin(), index.end(), [](const auto &a, const auto &b) {
            return a.first == b.first;
        });
        if (dup != index.end())
            throw std::logic_error(std::string("schema: duplicate ") + what + " " + dup->first);
    };
    build(m_tableIndex, m_tables, "table");
    build(m_providerIndex, m_providers, "provider");
}

const TableDef *SchemaCatalog::table(std::string_view name) const
{
    const std::size_t *i = findIn(m_tableIndex, name);
    return i ? &m_tables[*i] : nullptr;
}

const ProviderDef *SchemaCatalog::provider(std::string_view name) const
{
    const std::size_t *i = findIn(m_providerIndex, name);
    return i ? &m_providers[*i] : nullptr;
}

std::vector<const TableDef *> SchemaCatalog::tablesOf(DatabaseKind database) const
{
    std::vector<const TableDef *> out;
    for (const auto &t : m_tables)
        if (t.database == database)
            out.push_back(&t);
    return out;
}

std::vector<const ProviderDef *> SchemaCatalog::providersOf(ModuleKind module) const
{
    std::vector<const ProviderDef *> out;
    for (const auto &p : m_providers)
        if (p.module == module)
            out.push_back(&p);
    return out;
}

FieldType SchemaCatalog::columnType(std::string_view tableName, std::string_view column) const
{
    const TableDef *t = table(tableName);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    return c ? c->type : FieldType::Unknown;
}

ProviderColumn SchemaCatalog::providerColumn(std::string_view providerName,
                                             std::string_view column) const
{
    ProviderColumn out;
    const ProviderDef *p = provider(providerName);
    if (!p)
        return out;
    // A read-only match is returned without key marking, so such a column is never compared to
    // locate a row.
    if ((out.def = p->readOnlyColumn(column))) {
        out.readOnly = true;
        return out;
    }
    const TableDef *t = table(p->table);
    if (!t || !(out.def = t->column(column)))
        return out;
    switch (t->keyKind) {
    case KeyKind::Columns:
        out.key = t->isKeyColumn(column);
        break;
    case KeyKind::AllColumns:
        // Every column except memo and blob is a key: for a table of an int, a text and a memo,
        // key is true for the first two only.
        out.key = out.def->type != FieldType::Memo && out.def->type != FieldType::Blob;
        break;
    case KeyKind::None:
        break;
    }
    return out;
}

std::vector<std::string> SchemaCatalog::problems() const
{
    std::vector<std::string> out;
    for (const auto &t : m_tables)
        checkTable(t, out);
    for (const auto &p : m_providers) {
        reportDuplicates(p.readOnly, p.name, out);
        // Generic providers skip the table and query checks; only their read-only list is checked.
        if (p.generic)
            continue;
        const TableDef *t = table(p.table);
        if (!t)
            out.push_back("provider " + p.name + " writes to unknown table " + p.table);
        else if (t->database != p.database)
            out.push_back("provider " + p.name + " and table " + t->name + " differ in database");
        if (p.sql.empty())
            out.push_back("provider " + p.name + " has no query");
    }
    return out;
}

} // namespace ko::schema
