#pragma once

#include <string>

namespace ko::test {

/// The account file of a test server folder.
std::string accountFileOf(const std::string &serverFolder, const std::string &account = "001");

/// Makes the yes/no columns of `table` in the SQLite file `file` accept Null, as files made
/// before those columns were declared NOT NULL do, so that tests can show how such stored
/// Nulls are read. A server holding the file open sees the change at its next statement.
void allowUnknownYesNo(const std::string &file, const std::string &table);

} // namespace ko::test
