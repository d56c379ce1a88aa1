#pragma once

#include "shared/schema/Schema.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ko::schema {

class SchemaBuilder;

/// How a provider treats one column it delivers.
struct ProviderColumn
{
    const ColumnDef *def = nullptr; ///< nullptr: the provider delivers no such column
    bool readOnly = false;          ///< delivered with the rows, never written back
    bool key = false;               ///< compared to find the row of an update or delete
};

/// The one definition of every table and provider, used by server and client alike.
class SchemaCatalog
{
public:
    static const SchemaCatalog &instance();
    /// A catalogue of one's own, for tools and tests that need a small schema.
    static SchemaCatalog fromDefinition(const std::function<void(SchemaBuilder &)> &define);

    const std::vector<TableDef> &tables() const { return m_tables; }
    const std::vector<ProviderDef> &providers() const { return m_providers; }

    /// Looked up without regard to letter case; nullptr when unknown.
    const TableDef *table(std::string_view name) const;
    const ProviderDef *provider(std::string_view name) const;

    std::vector<const TableDef *> tablesOf(DatabaseKind database) const;
    std::vector<const ProviderDef *> providersOf(ModuleKind module) const;

    /// The type of a column of a table, or Unknown.
    FieldType columnType(std::string_view table, std::string_view column) const;

    /// A column as a provider sees it. The provider's read-only list is consulted before its
    /// table, so a physical column that is maintained elsewhere (QMJE of KH) stays read-only.
    ProviderColumn providerColumn(std::string_view provider, std::string_view column) const;

    /// Inconsistencies of the definitions (unknown tables, duplicate or unknown columns);
    /// empty for a sound catalogue.
    std::vector<std::string> problems() const;

private:
    friend class SchemaBuilder;
    SchemaCatalog() = default;
    void index();

    std::vector<TableDef> m_tables;
    std::vector<ProviderDef> m_providers;
    std::vector<std::pair<std::string, std::size_t>> m_tableIndex;    // lower-case name, position
    std::vector<std::pair<std::string, std::size_t>> m_providerIndex; // sorted
};

} // namespace ko::schema
