#pragma once

#include <string>
#include <string_view>

namespace ko::jet {

/// A table, column or savepoint name as both engines read it: in double quotes, an inner double
/// quote doubled, letters kept as spelt (PostgreSQL folds unquoted names to lower case).
std::string quotedName(std::string_view name);

} // namespace ko::jet
