#pragma once

#include "client/import/ImportTypes.h"

#include <QByteArray>
#include <QString>

namespace ko::client {

/// Reads the first sheet of an Excel workbook (.xlsx): its cells as text, shared strings and
/// inline strings resolved, numbers as the file writes them unless their style shows them as a
/// date or a time: those as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss".
class XlsxImportReader
{
public:
    /// Columns beyond this many are refused: a customer list has a few dozen.
    static constexpr int MaxColumns = 1024;

    /// Throws ko::Error when the file is no workbook or is damaged, ImportCancelled on a stop.
    static ImportRows Read(const QString &path, const ImportProgress &progress = {});
    static ImportRows ReadBytes(const QByteArray &bytes, const ImportProgress &progress = {});
};

} // namespace ko::client
