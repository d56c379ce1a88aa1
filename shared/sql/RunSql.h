#pragma once

#include "shared/sql/SqlDataSet.h"

#include <string>

namespace ko::sql {

/// Closes the dataset, gives it the text and opens it (`open`) or executes it. Callers only
/// want to know whether it worked: any error is swallowed and answered with false.
bool RunSql(SqlDataSet &dataSet, const std::string &text, bool open);

} // namespace ko::sql
