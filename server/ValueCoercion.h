#pragma once

#include "shared/schema/Schema.h"

namespace ko::server {

/// Brings a client's value into the form its column stores, or throws ko::Error with a text
/// that names the column: a number column takes numbers, a date column dates, a text column
/// no more characters than its width.
Value coerceForColumn(const Value &value, const schema::ColumnDef &column);

/// Number of characters (not bytes) of UTF-8 text.
std::size_t utf8Length(const std::string &text);

} // namespace ko::server
