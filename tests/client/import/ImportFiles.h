#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace ko::test {

/// A number written with a number format, as a spreadsheet program stores a date typed into a
/// cell: a day count under a date format. An empty `code` takes the built-in format `builtIn`.
struct FormattedCell
{
    int row = 0;
    int column = 0;
    double value = 0;
    QString code;
    int builtIn = 0;
};

/// Writes a workbook of one sheet; a cell that reads as a number (without a leading zero) is
/// written as a number. `constantMemory` writes strings inline instead of sharing them.
/// `formatted` cells take the place of those in `rows` (not with `constantMemory`, which writes
/// the rows in order).
void writeXlsx(const QString &path, const QList<QStringList> &rows, bool constantMemory,
               const QList<FormattedCell> &formatted = {});
/// The day count a workbook stores for the date and time, as the writer of workbooks counts it.
double daySerial(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 bool date1904 = false);
/// A zip archive of the given entries (name, content), as a damaged or hand-made workbook.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &entries);
QByteArray toGb18030(const QString &text);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace ko::test
