#pragma once

#include <QString>

namespace ko::client {

/// What a cell's number format makes of its number: the number itself, or the day and time of
/// day it counts (whole days since the workbook's origin, the fraction the time of day).
enum class NumberShape { Number, Date, DateTime, Time };

/// Turns the day counts spreadsheets store into the texts the import checks read as dates.
class SerialDateTime
{
public:
    /// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss" by `shape`; an empty text when the
    /// count names no day of the calendar (negative, beyond 9999, the 29th of February 1900 that
    /// the 1900 system counts but never was) or `shape` is Number.
    static QString Text(double serial, NumberShape shape, bool date1904);
};

} // namespace ko::client
