#include "db/SqliteDdl.h"

#include "db/TypeMapping.h"
#include "jet/SqliteJetFunctions.h"

namespace ko::db {

namespace {

std::string quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

std::string columnDefinition(const schema::TableDef &table, const schema::ColumnDef &c)
{
    std::string d = quoted(c.name) + " " + sqliteDeclaredType(c.type, c.size);
    const bool singleKey = table.keyKind == schema::KeyKind::Columns && table.key.size() == 1
                           && schema::sameName(table.key.front(), c.name);
    if (c.type == FieldType::AutoNumber)
        d += " PRIMARY KEY AUTOINCREMENT";
    else if (singleKey)
        d += " NOT NULL PRIMARY KEY"; // two clients numbering the same ID cannot both insert it
    if (isTextType(c.type)) // files made before keep NOCASE, which folds ASCII letters only
        d += std::string(" COLLATE ") + jet::textCollation;
    if (c.type == FieldType::Text && c.size > 0)
        d += " CHECK (length(" + quoted(c.name) + ") <= " + std::to_string(c.size) + ")";
    return d;
}

} // namespace

std::string SqliteDdl::createTable(const schema::TableDef &table)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quoted(table.name) + " (";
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
            list += (list.empty() ? "" : ",") + quoted(c);
        }
        out.push_back("CREATE INDEX IF NOT EXISTS " + quoted(name) + " ON " + quoted(table.name)
                      + " (" + list + ")");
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
