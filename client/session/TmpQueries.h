#pragma once

#include "client/data/ClientDataSet.h"

#include <string>

namespace ko::client {

/// A closed dataset of the data module's temporary-query pool.
ClientDataSet &GetTmpDataSet();

/// Runs a statement in a pooled dataset; true when it ran. Errors are only reported by the
/// result.
bool ExecSql(const std::string &sql);

/// Runs a query and copies the first row's columns, in order, into the ";"-separated fields of
/// `target` (putting it into edit state); true when there was a row. Without a row and with
/// `clear`, numeric fields become 0 and text fields empty. Query errors reach the caller.
bool LookupInto(const std::string &sql, ClientDataSet &target, const std::string &fieldNames,
                bool clear);

/// Runs a query in a pooled dataset; true when it returns a row. Query errors reach the caller.
bool QueryHasRow(const std::string &sql);

/// The first column of the first row; without a row an empty text for a text column, 0 for a
/// numeric or yes/no column, Null otherwise. Query errors reach the caller.
Value GetSqlValue(const std::string &sql);

} // namespace ko::client
