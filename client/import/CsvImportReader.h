#pragma once

#include "client/import/ImportTypes.h"

#include <QByteArray>
#include <QString>

namespace ko::client {

/// Reads comma-separated values and tab-separated text (RFC 4180 quoting), in UTF-8 or GB18030.
class CsvImportReader
{
public:
    /// Throws ko::Error when the file cannot be read or decoded, ImportCancelled on a stop.
    static ImportRows Read(const QString &path, const ImportProgress &progress = {});
    /// The same over the file's bytes.
    static ImportRows Parse(const QByteArray &bytes, const ImportProgress &progress = {});
    /// The separator of a UTF-8 text: the one of comma, tab and semicolon that its first line
    /// holds most often outside quotes; a comma when it holds none.
    static char Separator(const QByteArray &utf8);
};

} // namespace ko::client
