#pragma once

#include "shared/sql/SqlDataSet.h"

#include <string>
#include <vector>

namespace ko::sql {

/// Whether a table never goes into a table script: the engine's own tables, views named vi_…,
/// and the two scratch tables QY1 and QY3.
bool isScriptSkippedTable(const std::string &table);

/// Appends the statements that recreate the rows of `table`: "delete from <table>", then one
/// "insert into <table>(<columns>) Values(…)" per row, read through `dataSet`. A skipped or
/// empty table appends nothing; a table that cannot be opened throws ko::Error naming it and
/// the reason.
///
/// Each insert is appended as one element without a line end of its own: the caller decides
/// how lines are joined (the backup writes an empty line after each insert). Line breaks inside
/// a text are written as chr(13)/chr(10) so that every statement stays on one line.
///
/// Values: Null as Null; text, memo and dates quoted exactly as stored (blanks included); numbers
/// and yes/no values as their text (True/False), floats with every digit needed to read them back
/// exactly. Blobs have no literal and are written as Null. When a value cannot be read, the row's
/// line is appended with the values read so far and the next row follows.
void BuildTableScript(SqlDataSet &dataSet, const std::string &table,
                      std::vector<std::string> &lines);

/// The same statements for the rows an open dataset holds, in its order, instead of the whole
/// table: "delete from <table>", then one insert per row of `rows` over its fields. Appends
/// nothing when it holds no row.
void BuildRowsScript(SqlDataSet &rows, const std::string &table, std::vector<std::string> &lines);

} // namespace ko::sql
