#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace ko::client {

/// Sets start and end to the period a preset names: 今天 昨天 前天 (that moment), 本周 上周
/// (Monday 00:00 to Sunday 23:59:59.999), 本月 上月, 本年 上年 (first day 00:00 to last day
/// 23:59:59.999), counted from `now`. Any other preset leaves both unchanged and answers false.
bool GetDateRange(const QString &preset, QDateTime &start, QDateTime &end, const QDateTime &now);
/// As above, from the computer's current date and time.
bool GetDateRange(const QString &preset, QDateTime &start, QDateTime &end);

int DaysInMonth(int year, int month);
int DaysInMonth(const QDate &date);
QDate FirstDayOfMonth(const QDate &date);
QDate LastDayOfMonth(const QDate &date);

} // namespace ko::client
