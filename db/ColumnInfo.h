#pragma once

#include "shared/Value.h"

#include <string>
#include <vector>

namespace ko::db {

/// What a result column is and where it comes from.
struct ColumnInfo
{
    std::string name;         ///< as the query spelt it
    std::string declaredType; ///< the engine's declared type, when the column is a table column
    std::string originTable;  ///< table the column is read from; empty for expressions
    std::string originColumn; ///< its name in that table
    FieldType type = FieldType::Unknown;
    int size = 0;
};

using Row = std::vector<Value>;

} // namespace ko::db
