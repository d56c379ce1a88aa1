#include "shared/sql/BillNumber.h"

#include "shared/Error.h"
#include "shared/sql/SqlLiterals.h"
#include "shared/sql/TextParts.h"

#include <algorithm>
#include <optional>

namespace ko::sql {

namespace {

constexpr int MaxAttempts = 1000;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// "2024-05-01" → "202405".
std::string yearMonthOf(const std::string &dateText)
{
    const bool ok = dateText.size() >= 7 && isDigit(dateText[0]) && isDigit(dateText[1])
                    && isDigit(dateText[2]) && isDigit(dateText[3]) && isDigit(dateText[5])
                    && isDigit(dateText[6]);
    if (!ok)
        throw Error("A bill number needs a date in the form YYYY-MM-DD, not '" + dateText + "'");
    return dateText.substr(0, 4) + dateText.substr(5, 2);
}

/// The month's stored counter, or none when the month has no counter yet.
std::optional<Value> readCounter(SqlDataSet &dataSet, const std::string &key)
{
    dataSet.close();
    dataSet.setCommandText("Select MaxNo from MaxBillNo where TableName=" + quoteText(key));
    dataSet.open();
    if (dataSet.isEmpty())
        return std::nullopt;
    dataSet.first();
    return dataSet.value(0);
}

/// Creates the month's counter with serial 1 taken. False when another session created it
/// first (the key refuses a second row); any other failure is thrown.
bool createCounter(SqlDataSet &dataSet, const std::string &key)
{
    try {
        dataSet.close();
        dataSet.setCommandText("INSERT into MaxBillNo(TableName,MaxNo) VALUES (" + quoteText(key)
                               + ",2)");
        return dataSet.execute() == 1;
    } catch (const Error &) {
        if (!readCounter(dataSet, key))
            throw; // not a lost race: the row is still missing
        return false;
    }
}

/// Moves the counter from `stored` to serial + 1; true when this session changed it.
bool advanceCounter(SqlDataSet &dataSet, const std::string &key, const Value &stored,
                    std::int64_t serial)
{
    const std::string unchanged
            = stored.isNull() ? "MaxNo is Null" : "MaxNo = " + std::to_string(stored.toInt());
    dataSet.close();
    dataSet.setCommandText("update MaxBillNo set MaxNo = " + std::to_string(serial + 1)
                           + " where TableName = " + quoteText(key) + " and " + unchanged);
    return dataSet.execute() == 1;
}

/// Takes the month's next serial, retrying while other sessions take serials in between.
std::int64_t takeSerial(SqlDataSet &dataSet, const std::string &key)
{
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const std::optional<Value> stored = readCounter(dataSet, key);
        if (!stored) {
            if (createCounter(dataSet, key))
                return 1;
            continue;
        }
        // A counter below 1 (never valid) hands out 1.
        const std::int64_t serial = std::max<std::int64_t>(stored->toInt(), 1);
        if (advanceCounter(dataSet, key, *stored, serial))
            return serial;
    }
    throw Error("No bill number for " + key + ": the counter kept changing under other users");
}

} // namespace

std::string NextBillNo(const std::string &prefix, const std::string &dateText,
                       const std::string &table, SqlDataSet &dataSet)
{
    const std::string yearMonth = yearMonthOf(dateText);
    const std::int64_t serial = takeSerial(dataSet, table + yearMonth);
    const int width = prefix == "X" ? 5 : 4;
    return prefix + yearMonth + PadDigitRuns(std::to_string(serial), width);
}

} // namespace ko::sql
