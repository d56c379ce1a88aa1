#pragma once

#include "shared/schema/Schema.h"

#include <string>
#include <vector>

namespace ko::db {

/// CREATE TABLE and CREATE INDEX statements for SQLite from the schema: text compared without
/// regard to case (jet::textCollation), width checks, primary keys.
class SqliteDdl
{
public:
    static std::string createTable(const schema::TableDef &table);
    static std::vector<std::string> createIndexes(const schema::TableDef &table);
    static std::vector<std::string>
    createTables(const std::vector<const schema::TableDef *> &tables);
};

} // namespace ko::db
