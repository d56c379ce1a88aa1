#pragma once

#include <string>
#include <string_view>

namespace ko::db {

/// The layer's statements mark parameters with "?"; PostgreSQL numbers them ("$1", "$2" …).
/// Rewrites the marks outside string literals, quoted names and comments; `count` is the number
/// of parameters the text then expects (numbered ones already in it included).
std::string numberPlaceholders(std::string_view sql, int *count = nullptr);

} // namespace ko::db
