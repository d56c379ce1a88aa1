#pragma once

#include "client/export/GridExportRows.h"

class QIODevice;

namespace ko::client {

/// The markup formats: an HTML page with one table, an Excel sheet as SpreadsheetML 2003 XML
/// (which Excel and LibreOffice open as .xls), and RTF with one table row per grid row.
class TMarkupExportWriter
{
public:
    static void WriteHtml(const TGridExportRows &rows, const QString &title, QIODevice &out);
    static void WriteSpreadsheetXml(const TGridExportRows &rows, QIODevice &out);
    static void WriteRtf(const TGridExportRows &rows, QIODevice &out);
    /// RTF text: control characters escaped, non-ASCII characters as \uN?.
    static QString RtfEscaped(const QString &text);
};

} // namespace ko::client
