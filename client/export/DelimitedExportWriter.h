#pragma once

#include "client/export/GridExportRows.h"

#include <QChar>

class QIODevice;

namespace ko::client {

/// Comma-separated values and tab-separated text: UTF-8 with a byte-order mark (so that
/// spreadsheets read the Chinese texts right), a title line, one line per row.
class TDelimitedExportWriter
{
public:
    static void Write(const TGridExportRows &rows, QChar separator, QIODevice &out);
    /// A value quoted when it holds the separator, a quote or a line break.
    static QString Quoted(const QString &value, QChar separator);
};

} // namespace ko::client
