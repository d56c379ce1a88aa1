#pragma once

#include "shared/schema/Schema.h"

#include <string>
#include <vector>

namespace ko::db {

/// CREATE statements for PostgreSQL from the schema: names as the schema spells them, text
/// compared without regard to case (citext, keys too) with its width checked, yes/no never null.
class PostgresDdl
{
public:
    /// What a database needs before the tables: the case-insensitive text type. Trusted, so
    /// the database's owner may create it without superuser rights.
    static std::string prerequisites();
    static std::string columnType(FieldType type);
    static std::string createTable(const schema::TableDef &table);
    static std::vector<std::string> createIndexes(const schema::TableDef &table);
    static std::vector<std::string>
    createTables(const std::vector<const schema::TableDef *> &tables);
    /// A trigger per counter of the table that keeps the counter past the largest ID after
    /// every insert, explicit IDs included (part of createTables).
    static std::vector<std::string> counterKeepers(const schema::TableDef &table);
    /// Moves each counter of the tables past the largest ID stored, so that rows inserted with
    /// explicit IDs do not make the next counted insert collide.
    static std::vector<std::string>
    resynchroniseCounters(const std::vector<const schema::TableDef *> &tables);
};

} // namespace ko::db
