/*
 * Works out, for each delivered column, whether it is written, compared as a key or left
 * read-only. A provider's own read-only column wins outright; otherwise the target table's schema
 * decides, and only a column read from the target table is ever written or keyed.
 */
#include "server/ColumnRoles.h"

namespace ko::server {

ColumnRoles::ColumnRoles(const schema::SchemaCatalog &schema, const schema::ProviderDef &provider,
                         std::string targetTable)
    : m_provider(provider)
    , m_targetTable(std::move(targetTable))
    , m_table(schema.table(m_targetTable))
{}

ColumnRole ColumnRoles::roleOf(std::string_view column, std::string_view originTable) const
{
    ColumnRole role;
    if (const schema::ColumnDef *ro = m_provider.readOnlyColumn(column)) {
        role.def = ro;
        return role;
    }
    if (!m_table)
        return role;
    role.def = m_table->column(column);
    // An unknown origin counts as the target table, so a column of the same name read from a
    // joined table stays read-only.
    const bool fromTarget = originTable.empty() || schema::sameName(originTable, m_targetTable);
    if (!role.def || !fromTarget)
        return role;
    role.readOnly = false;
    role.writable = role.def->type != FieldType::AutoNumber; // the database numbers those
    switch (m_table->keyKind) {
    case schema::KeyKind::Columns:
        role.key = m_table->isKeyColumn(column);
        break;
    case schema::KeyKind::AllColumns:
        role.key = !isLongType(role.def->type);
        break;
    case schema::KeyKind::None:
        role.key = false;
        break;
    }
    return role;
}

bool ColumnRoles::hasWhereColumns() const
{
    return m_table && m_table->keyKind != schema::KeyKind::None;
}

} // namespace ko::server
