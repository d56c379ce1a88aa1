#pragma once

#include "shared/schema/SchemaCatalog.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace ko::schema {

/// A small definition language for the catalogue, so that each table reads like its
/// description: `table("DQ").cols("ID int; ParentCode int; MC text 12 名称; ZT bool").key({"ID"})`.
///
/// A column definition is "name type [size] [caption]"; types are int, smallint, float, decimal,
/// bool, date, datetime, text, memo, blob and autonumber; a text without a width is 20 characters
/// wide.
class SchemaBuilder
{
public:
    explicit SchemaBuilder(SchemaCatalog &catalog)
        : m_catalog(catalog)
    {}

    SchemaBuilder &table(std::string name, DatabaseKind database = DatabaseKind::Account);
    SchemaBuilder &cols(std::string_view definitions);
    SchemaBuilder &format(std::string_view column, std::string displayFormat);
    SchemaBuilder &key(std::initializer_list<std::string_view> columns);
    SchemaBuilder &keyAll();
    SchemaBuilder &noKey();
    /// A secondary index over the given columns of the current table.
    SchemaBuilder &index(std::initializer_list<std::string_view> columns);

    /// A provider over `table` whose SQL is the given lines joined with line breaks.
    SchemaBuilder &provider(std::string name, std::string table,
                            std::initializer_list<std::string_view> sqlLines,
                            DatabaseKind database = DatabaseKind::Account);
    /// Joined or computed columns of the provider just defined (same definition language).
    SchemaBuilder &readOnly(std::string_view definitions);
    /// Display format of a read-only column of the provider just defined.
    SchemaBuilder &readOnlyFormat(std::string_view column, std::string displayFormat);
    SchemaBuilder &where(WhereMode mode);
    /// A provider without SQL of its own: the client always sends the query text.
    SchemaBuilder &generic(std::string name, DatabaseKind database = DatabaseKind::Account);
    /// A report-module provider: bare "select * from ", wired to the account database.
    SchemaBuilder &report(std::string name);

    static ColumnDef parseColumn(std::string_view definition);

private:
    TableDef &currentTable();
    ProviderDef &currentProvider();

    SchemaCatalog &m_catalog;
};

} // namespace ko::schema
