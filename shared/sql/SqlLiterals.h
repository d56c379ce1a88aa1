#pragma once

#include <string>
#include <string_view>

namespace ko::sql {

/// The database kind a routine writes for: the account databases are Jet files; a SQL Server
/// account database is reached only when a session asks for that kind.
enum class Dialect : int { Jet = 0, SqlServer = 1 };

/// The text as an SQL string literal: in single quotes, every inner single quote doubled.
std::string quoteText(std::string_view text);

/// A yes/no column shown as one of two texts, as a select-list item named `alias`:
/// iif(expr,'yes','no') as alias (Jet) or case expr when 1 then … else … end as alias.
std::string IifOrCase(Dialect dialect, std::string_view expression, std::string_view trueText,
                      std::string_view falseText, std::string_view alias);

} // namespace ko::sql
