#pragma once

#include <QString>

namespace ko::client {

/// The settings of this computer that the settings window keeps beside the company's: the
/// default date range of document overview lists, in System/SystemSet.ini of the client's
/// folder, section CurrentWork.
struct SystemSetOptions
{
    enum Range { Today = 0, ThisMonth = 1, DaysBefore = 2, FromLastMonth = 3, Everything = 4 };

    static constexpr int MaxDays = 30;
    static constexpr int MaxPeriodDay = 31;

    /// The range chosen: 0 当日, 1 当月, 2 当日前 (Day days), 3 时间由上月 (from day KJQJ of the
    /// last month), 4 所有.
    int ItemIndex = Today;
    int Day = 1;
    QString KJQJ = QStringLiteral("1");

    /// The file's path; its folder need not exist.
    static QString Path();
    /// The stored options; defaults for a missing file, key or a value out of range.
    static SystemSetOptions Load();
    /// Writes the three keys, creating the folder when it is missing; false when the file
    /// cannot be written.
    bool Save() const;
};

} // namespace ko::client
