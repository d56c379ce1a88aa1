/*
 * Wraps a name in double quotes and doubles each inner double quote, so a"b becomes "a""b".
 */
#include "jet/QuotedName.h"

namespace ko::jet {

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

} // namespace ko::jet
