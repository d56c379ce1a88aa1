/*
 * Quotes a name for SQL, doubling each inner double quote: a"b gives "a""b".
 */
#include "db/QuotedName.h"

namespace ko::db {

std::string quotedName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace ko::db
