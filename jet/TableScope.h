#pragma once

#include "shared/schema/SchemaCatalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace ko::jet {

/// A result column of a derived table or select list: its name and type.
struct OutputColumn
{
    std::string name;
    FieldType type = FieldType::Unknown;
};

/// The tables one SELECT (or UPDATE/DELETE) reads, by alias, so that column references find
/// their types. Inner scopes see the outer ones, as correlated subqueries do.
class TableScope
{
public:
    TableScope(const schema::SchemaCatalog &schema, const TableScope *outer);

    void addTable(std::string_view name, std::string_view alias);
    void addDerived(std::string_view alias, std::vector<OutputColumn> columns);

    /// Unknown when the column is not found (or the table is not in the schema).
    FieldType columnType(std::string_view qualifier, std::string_view column) const;
    bool knowsColumn(std::string_view qualifier, std::string_view column) const;
    /// The alias of the source of this scope (not an outer one) that supplies the column;
    /// empty when none does or the sources are not all known.
    std::string sourceOf(std::string_view qualifier, std::string_view column) const;
    /// How the engine must spell a qualifier: the alias as its FROM declared it, or a table
    /// name as the schema spells it; as written when no source of any scope has it.
    std::string qualifierSpelling(std::string_view qualifier) const;
    /// How the engine must spell a column: as its table or derived table names it.
    std::string columnSpelling(std::string_view qualifier, std::string_view column) const;
    /// The schema's key columns of the table the alias names; empty when none is known.
    std::vector<std::string> keyOf(std::string_view alias) const;
    /// Whether the alias names a table of the schema (not a derived table) in this scope.
    bool isKnownTable(std::string_view alias) const;
    /// The columns `qualifier.*` (or `*` for an empty qualifier) stands for, as (alias, name);
    /// false when a source is not in the schema.
    bool expandStar(std::string_view qualifier,
                    std::vector<std::pair<std::string, OutputColumn>> &out) const;

private:
    struct Source
    {
        std::string alias;    ///< as written, to match references
        std::string spelling; ///< as the engine must see it
        std::vector<OutputColumn> columns;
        std::vector<std::string> key;
        bool known = false;
        bool table = false;
    };
    const Source *find(std::string_view alias) const;
    const OutputColumn *lookup(std::string_view qualifier, std::string_view column) const;

    const schema::SchemaCatalog &m_schema;
    const TableScope *m_outer;
    std::vector<Source> m_sources;
};

} // namespace ko::jet
