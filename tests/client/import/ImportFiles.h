#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace ko::test {

/// Writes a workbook of one sheet; a cell that reads as a number (without a leading zero) is
/// written as a number. `constantMemory` writes strings inline instead of sharing them.
void writeXlsx(const QString &path, const QList<QStringList> &rows, bool constantMemory);
/// A zip archive of the given entries (name, content), as a damaged or hand-made workbook.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &entries);
QByteArray toGb18030(const QString &text);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace ko::test
