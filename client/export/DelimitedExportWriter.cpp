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

QString TDelimitedExportWriter::Quoted(const QString &value, QChar separator)
{
    if (!value.contains(separator) && !value.contains('"') && !value.contains('\n')
        && !value.contains('\r'))
        return value;
    QString doubled = value;
    doubled.replace('"', QLatin1String("\"\""));
    return '"' + doubled + '"';
}

void TDelimitedExportWriter::Write(const TGridExportTable &table, QChar separator, QIODevice &out)
{
    QString text = line(table.titles, separator);
    for (const auto &row : table.rows) {
        QStringList values;
        for (const auto &cell : row)
            values << cell.text;
        text += line(values, separator);
    }
    out.write("\xEF\xBB\xBF");
    out.write(text.toUtf8());
}

} // namespace ko::client
