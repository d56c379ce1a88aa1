/*
 * Maps schema field types to the declared type names the DDL writes, and reads such names back
 * from SQLite column metadata. Reading back gives the written type, except AutoNumber: it is
 * declared INTEGER and so returns as Integer.
 */
#include "db/TypeMapping.h"

#include <cctype>

namespace ko::db {

std::string sqliteDeclaredType(FieldType type, int size)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoNumber:
        return "INTEGER";
    case FieldType::SmallInt:
        return "SMALLINT";
    case FieldType::Float:
        return "DOUBLE";
    case FieldType::Decimal:
        return "DECIMAL(19,4)";
    case FieldType::Boolean:
        return "YESNO";
    case FieldType::Date:
        return "DATE";
    case FieldType::DateTime:
        return "DATETIME";
    case FieldType::Text:
        // A text of width 0 or less is declared with 255.
        return "VARCHAR(" + std::to_string(size > 0 ? size : 255) + ")";
    case FieldType::Memo:
        return "LONGTEXT";
    case FieldType::Blob:
        return "BLOB";
    case FieldType::Unknown:
        break;
    }
    return "";
}

FieldType fieldTypeFromDeclared(std::string_view declared, int *size)
{
    std::string d;
    // Upper-cased so that "varchar" and "VARCHAR" match alike.
    for (char c : declared)
        d += char(std::toupper(static_cast<unsigned char>(c)));
    const auto paren = d.find('(');
    // Example: "VARCHAR(40)" gives base "VARCHAR" and width 40; reading stops at the first
    // non-digit.
    const std::string base = d.substr(0, paren);
    if (size) {
        *size = 0;
        if (paren != std::string::npos) {
            int n = 0;
            for (std::size_t i = paren + 1;
                 i < d.size() && std::isdigit(static_cast<unsigned char>(d[i])); ++i)
                n = n * 10 + (d[i] - '0');
            *size = n;
        }
    }
    struct Entry
    {
        const char *name;
        FieldType type;
    };
    static const Entry entries[] = {
            {"INTEGER", FieldType::Integer},   {"INT", FieldType::Integer},
            {"BIGINT", FieldType::Integer},    {"SMALLINT", FieldType::SmallInt},
            {"DOUBLE", FieldType::Float},      {"REAL", FieldType::Float},
            {"FLOAT", FieldType::Float},       {"DECIMAL", FieldType::Decimal},
            {"NUMERIC", FieldType::Decimal},   {"YESNO", FieldType::Boolean},
            {"BOOLEAN", FieldType::Boolean},   {"DATE", FieldType::Date},
            {"DATETIME", FieldType::DateTime}, {"VARCHAR", FieldType::Text},
            {"TEXT", FieldType::Text},         {"LONGTEXT", FieldType::Memo},
            {"BLOB", FieldType::Blob},
    };
    for (const auto &e : entries)
        if (base == e.name) {
            // Only texts keep a width, so "DECIMAL(19,4)" reports size 0.
            if (e.type != FieldType::Text && size)
                *size = 0;
            return e.type;
        }
    // Names not in the table, e.g. "CHAR(10)", give Unknown.
    return FieldType::Unknown;
}

} // namespace ko::db
