#pragma once

#include "client/export/GridExportRows.h"

namespace ko::client {

/// An Excel 2007 workbook with one sheet: titles in the first row, numbers as numbers.
class TXlsxExportWriter
{
public:
    /// False when the file cannot be written.
    static bool Write(const TGridExportRows &rows, const QString &path);
};

} // namespace ko::client
