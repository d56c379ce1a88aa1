/*
 * Writes rows as delimited text. Write emits the byte-order mark, then the title line and each row
 * through line, which quotes each value with Quoted and ends the line with CR LF.
 */
#include "client/export/DelimitedExportWriter.h"

#include <QIODevice>

namespace ko::client {

namespace {

QString line(const QStringList &values, QChar separator)
{
    QStringList quoted;
    for (const QString &value : values)
        quoted << TDelimitedExportWriter::Quoted(value, separator);
    return quoted.join(separator) + "\r\n";
}

} // namespace

// Only values holding the separator, a quote, CR or LF are wrapped, and inner quotes are doubled.
// With ',' the value a"b becomes "a""b" and x,y becomes "x,y".
QString TDelimitedExportWriter::Quoted(const QString &value, QChar separator)
{
    if (!value.contains(separator) && !value.contains('"') && !value.contains('\n')
        && !value.contains('\r'))
        return value;
    QString doubled = value;
    doubled.replace('"', QLatin1String("\"\""));
    return '"' + doubled + '"';
}

void TDelimitedExportWriter::Write(const TGridExportRows &rows, QChar separator, QIODevice &out)
{
    out.write("\xEF\xBB\xBF");
    out.write(line(rows.titles(), separator).toUtf8());
    // Line by line: the file never has to fit in memory as one text.
    for (int r = 0; r < rows.rowCount(); ++r)
        out.write(line(rows.rowTexts(r), separator).toUtf8());
}

} // namespace ko::client
