#pragma once

#include "shared/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace ko::schema {

/// Which database a table lives in (and which connection a provider's query runs on).
enum class DatabaseKind : std::uint8_t { System, Account };

/// How an update or delete finds its row.
enum class KeyKind : std::uint8_t {
    Columns,    ///< the listed key columns are compared
    AllColumns, ///< every column except memo and blob is compared
    None,       ///< no key: updates and deletes fail
};

/// One column as the system knows it: type, width, caption and display format.
struct ColumnDef
{
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0; ///< characters for text columns, 0 otherwise
    std::string caption;
    std::string displayFormat; ///< empty: the client-wide default applies
};

/// One physical table.
struct TableDef
{
    std::string name;
    DatabaseKind database = DatabaseKind::Account;
    std::vector<ColumnDef> columns;
    KeyKind keyKind = KeyKind::Columns;
    std::vector<std::string> key;
    /// Secondary indexes, each a list of columns, for the lookups and orders lists use.
    std::vector<std::vector<std::string>> indexes;

    const ColumnDef *column(std::string_view name) const;
    bool isKeyColumn(std::string_view name) const;
};

/// How the provider compares columns when it looks for a row to change.
enum class WhereMode : std::uint8_t {
    Key,           ///< the table's row key (or all columns, as the table says)
    KeyAndChanged, ///< the key plus every changed column's old value
    KeyOnly,       ///< key columns only; a table without keys cannot be updated
};

/// Which remote module class publishes the provider.
enum class ModuleKind : std::uint8_t { Datas, DatasBb };

/// A named provider with its query; generic providers have no query of their own.
struct ProviderDef
{
    std::string name;  ///< "pKh", "dspAccounts"
    std::string sql;   ///< lines joined with "\n"; empty for generic providers
    std::string table; ///< the table changes go to: the first one the SQL names
    DatabaseKind database = DatabaseKind::Account;
    ModuleKind module = ModuleKind::Datas;
    WhereMode whereMode = WhereMode::Key;
    bool generic = false;
    /// Joined or computed columns delivered with the rows and never written.
    std::vector<ColumnDef> readOnly;

    const ColumnDef *readOnlyColumn(std::string_view name) const;
};

/// Case-insensitive ASCII comparison, as the system matches table, column and provider names.
bool sameName(std::string_view a, std::string_view b);
/// The name in ASCII lower case, the form names are indexed by.
std::string lowerName(std::string_view name);

} // namespace ko::schema
