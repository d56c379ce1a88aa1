#include "shared/schema/SchemaCatalog.h"

#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

#include <algorithm>
#include <stdexcept>

namespace ko::schema {

namespace {

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

template<typename Index>
const std::size_t *findIn(const Index &index, std::string_view name)
{
    const std::string key = lowered(name);
    auto it = std::lower_bound(index.begin(), index.end(), key,
                               [](const auto &entry, const std::string &k) { return entry.first < k; });
    return (it != index.end() && it->first == key) ? &it->second : nullptr;
}

} // namespace

const SchemaCatalog &SchemaCatalog::instance()
{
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
    auto build = [](auto &index, const auto &items, const char *what) {
        index.clear();
        for (std::size_t i = 0; i < items.size(); ++i)
            index.emplace_back(lowered(items[i].name), i);
        std::sort(index.begin(), index.end());
        auto dup = std::adjacent_find(index.begin(), index.end(),
                                      [](const auto &a, const auto &b) { return a.first == b.first; });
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

} // namespace ko::schema
