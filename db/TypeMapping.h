#pragma once

#include "shared/Value.h"

#include <string>
#include <string_view>

namespace ko::db {

/// The declared SQLite type that stands for a schema type (the DDL writes these).
std::string sqliteDeclaredType(FieldType type, int size);
/// Reads a declared type back: the type and, for texts, the width; Unknown for foreign types.
FieldType fieldTypeFromDeclared(std::string_view declared, int *size = nullptr);

} // namespace ko::db
