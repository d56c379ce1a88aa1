#include "db/SqliteDdl.h"

#include "db/TypeMapping.h"
#include "jet/QuotedName.h"
#include "jet/SqliteJetFunctions.h"

namespace ko::db {

namespace {

/// The condition a value must meet to be stored in a column of this type, so that plain SQL
/// cannot put what the apply path refuses (a text in a money, yes/no or ID column, a date that
/// is no date) into the table. Built only from the engine's own functions: the file stays
/// writable by any SQLite program. Empty when the column's affinity already settles it.
std::string typeCondition(const schema::ColumnDef &c)
{
    const std::string n = jet::quotedName(c.name);
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Boolean:
        return "typeof(" + n + ") IN ('integer','null')";
    case FieldType::SmallInt:
        return "typeof(" + n + ") = 'null' OR (typeof(" + n + ") = 'integer' AND " + n
               + " BETWEEN -32768 AND 32767)";
    case FieldType::Float:
    case FieldType::Decimal:
        return "typeof(" + n + ") IN ('integer','real','null')";
    case FieldType::Date:
    case FieldType::DateTime: {
        // Dates are kept as "YYYY-MM-DD[ HH:MM:SS]" texts (a slash is read as a dash). The
        // engine takes 30 February as 1 March: a date that does not come back as itself from
        // its day number is no date.
        const std::string dashed = "replace(" + n + ", '/', '-')";
        return "typeof(" + n + ") = 'null' OR (typeof(" + n + ") = 'text' AND " + n
               + " GLOB '[0-9][0-9][0-9][0-9][-/][0-9]*' AND date(julianday(" + dashed
               + ")) IS substr(" + dashed + ", 1, 10))";
    }
    case FieldType::AutoNumber: // the row id itself: always a whole number
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Unknown:
        break;
    }
    return {};
}

std::string columnDefinition(const schema::TableDef &table, const schema::ColumnDef &c)
{
    std::string d = jet::quotedName(c.name) + " " + sqliteDeclaredType(c.type, c.size);
    const bool singleKey = table.keyKind == schema::KeyKind::Columns && table.key.size() == 1
                           && schema::sameName(table.key.front(), c.name);
    if (c.type == FieldType::AutoNumber)
        d += " PRIMARY KEY AUTOINCREMENT";
    else if (singleKey)
        d += " NOT NULL PRIMARY KEY"; // two clients numbering the same ID cannot both insert it
    if (c.type == FieldType::Boolean) // a yes/no is never unknown: Not X and X cover every row
        d += " NOT NULL DEFAULT 0";
    if (isTextType(c.type)) // files made before keep NOCASE, which folds ASCII letters only
        d += std::string(" COLLATE ") + jet::textCollation;
    if (c.type == FieldType::Text && c.size > 0)
        d += " CHECK (length(" + jet::quotedName(c.name) + ") <= " + std::to_string(c.size) + ")";
    if (const std::string condition = typeCondition(c); !condition.empty())
        d += " CHECK (" + condition + ")";
    return d;
}

} // namespace

std::string SqliteDdl::createTable(const schema::TableDef &table)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS " + jet::quotedName(table.name) + " (";
    bool first = true;
    for (const auto &c : table.columns) {
        sql += first ? "\n  " : ",\n  ";
        sql += columnDefinition(table, c);
        first = false;
    }
    sql += "\n)";
    return sql;
}

std::vector<std::string> SqliteDdl::createIndexes(const schema::TableDef &table)
{
    std::vector<std::string> out;
    for (const auto &columns : table.indexes) {
        std::string name = table.name, list;
        for (const auto &c : columns) {
            name += "_" + c;
            list += (list.empty() ? "" : ",") + jet::quotedName(c);
        }
        out.push_back("CREATE INDEX IF NOT EXISTS " + jet::quotedName(name) + " ON "
                      + jet::quotedName(table.name) + " (" + list + ")");
    }
    return out;
}

std::vector<std::string>
SqliteDdl::createTables(const std::vector<const schema::TableDef *> &tables)
{
    std::vector<std::string> out;
    out.reserve(tables.size());
    for (const auto *t : tables) {
        out.push_back(createTable(*t));
        for (auto &index : createIndexes(*t))
            out.push_back(std::move(index));
    }
    return out;
}

} // namespace ko::db
