#pragma once

#include "shared/sql/SqlDataSet.h"

#include <string>

namespace ko::sql {

/// Draws the next bill number of `table` for the month of `dateText` ("YYYY-MM-DD"): prefix +
/// YYYYMM + serial, the serial 4 digits wide (5 for the prefix "X") and restarting each month.
/// The counter lives in MaxBillNo (TableName = table + YYYYMM, MaxNo = the next serial).
///
/// Safe against other sessions drawing at the same time without a transaction: a serial is
/// owned only by the session whose conditional update (or first insert) changed the counter.
/// Throws ko::Error for a malformed date, a database error, or a counter that kept changing.
std::string NextBillNo(const std::string &prefix, const std::string &dateText,
                       const std::string &table, SqlDataSet &dataSet);

} // namespace ko::sql
