#pragma once

#include "client/import/ImportTypes.h"

#include <QByteArray>
#include <QString>

namespace ko::client {

/// Reads the first worksheet of an XML spreadsheet (the .xls the grid export writes, and
/// "XML Spreadsheet 2003" files from spreadsheet programs).
class SpreadsheetXmlImportReader
{
public:
    /// Whether the bytes start like an XML document (after a byte-order mark and blanks).
    static bool IsXml(const QByteArray &head);
    static ImportRows Read(const QString &path, const ImportProgress &progress = {});
    static ImportRows Parse(const QByteArray &bytes, const ImportProgress &progress = {});
};

} // namespace ko::client
