#pragma once

#include <QString>
#include <QStringList>

namespace ko::client {

/// The file types a grid exports to, in the order the save dialog offers them.
class TGridExportFormat
{
public:
    enum Format { Xls, Csv, Htm, Rtf, Txt, Xlsx };

    /// The save dialog's file types, one per Format in order.
    static QStringList Filters();
    /// The format of a chosen file type; Xls when the text is none of them.
    static Format FromFilter(const QString &filter);
    static QString Extension(Format format);
    /// The file name with "." + the extension appended unless its last three characters
    /// already are the extension (ignoring case); "xlsx" counts four.
    static QString WithExtension(const QString &fileName, Format format);
};

} // namespace ko::client
