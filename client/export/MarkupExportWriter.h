#pragma once

#include "client/export/GridExportTable.h"

class QIODevice;

namespace ko::client {

/// The markup formats: an HTML page with one table, an Excel sheet as SpreadsheetML 2003 XML
/// (which Excel and LibreOffice open as .xls), and RTF with one table row per grid row.
class TMarkupExportWriter
{
public:
    static void WriteHtml(const TGridExportTable &table, const QString &title, QIODevice &out);
    static void WriteSpreadsheetXml(const TGridExportTable &table, QIODevice &out);
    static void WriteRtf(const TGridExportTable &table, QIODevice &out);
    /// RTF text: control characters escaped, non-ASCII characters as \uN?.
    static QString RtfEscaped(const QString &text);
};

} // namespace ko::client
