#pragma once

#include "shared/schema/SchemaCatalog.h"

#include <string>
#include <string_view>

namespace ko::server {

/// The role of one delivered column when changes are applied.
struct ColumnRole
{
    const schema::ColumnDef *def = nullptr; ///< schema definition, when known
    bool writable = false;                  ///< written on insert and update
    bool key = false;                       ///< compared to find the row
    bool readOnly = true;                   ///< joined or computed: never written
};

/// Decides which delivered columns a provider writes and which it compares, from the schema:
/// only columns of the table the changes go to are written, never the provider's joined or
/// computed ones, and the table's row key says which are compared.
class ColumnRoles
{
public:
    ColumnRoles(const schema::SchemaCatalog &schema, const schema::ProviderDef &provider,
                std::string targetTable);

    const std::string &targetTable() const { return m_targetTable; }
    const schema::TableDef *table() const { return m_table; }
    const schema::ProviderDef &provider() const { return m_provider; }

    /// `originTable` is the table the column was read from, when the engine knows it.
    ColumnRole roleOf(std::string_view column, std::string_view originTable = {}) const;
    /// Whether updates and deletes can find rows at all.
    bool hasWhereColumns() const;

private:
    const schema::ProviderDef &m_provider;
    std::string m_targetTable;
    const schema::TableDef *m_table;
};

} // namespace ko::server
