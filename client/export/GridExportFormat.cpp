/*
 * Maps the save dialog's file types to Format by position, so Filters must keep the enum's order.
 */
#include "client/export/GridExportFormat.h"

namespace ko::client {

QStringList TGridExportFormat::Filters()
{
    return {"Microsoft Excel (*.xls)", "Comma separated values (*.csv)",
            "HTML file (*.htm)",       "Rich Text Format (*.rtf)",
            "Text files (*.txt)",      "Excel 2007 (*.xlsx)"};
}

TGridExportFormat::Format TGridExportFormat::FromFilter(const QString &filter)
{
    const int index = int(Filters().indexOf(filter));
    // A text not in the list gives -1 and falls back to Xls.
    return index < 0 ? Xls : Format(index);
}

QString TGridExportFormat::Extension(Format format)
{
    static const char *const extensions[] = {"xls", "csv", "htm", "rtf", "txt", "xlsx"};
    return QString::fromLatin1(extensions[format]);
}

QString TGridExportFormat::WithExtension(const QString &fileName, Format format)
{
    const QString extension = Extension(format);
    // Compares only the trailing characters: "data.csv" stays as it is, while "data" becomes
    // "data.csv".
    if (fileName.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + '.' + extension;
}

} // namespace ko::client
