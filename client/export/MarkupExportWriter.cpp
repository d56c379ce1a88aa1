#include "client/export/MarkupExportWriter.h"

#include <QIODevice>

namespace ko::client {

namespace {

// One table row with each value escaped and wrapped in `tag`, which is "th" for the title row and
// "td" for data rows.
QString cellsHtml(const QStringList &values, const char *tag)
{
    QString html = "<tr>";
    for (const QString &value : values)
        html += QString("<%1>%2</%1>").arg(tag, value.toHtmlEscaped());
    return html + "</tr>\n";
}

// A cell that carries a number is typed Number and written with up to 15 significant digits in 'g'
// form, so 1050.25 stays "1050.25". Every other cell is an escaped String.
QString xmlCell(const TGridExportRows::Cell &cell)
{
    if (cell.number)
        return QString("<Cell><Data ss:Type=\"Number\">%1</Data></Cell>")
                .arg(QString::number(*cell.number, 'g', 15));
    return QString("<Cell><Data ss:Type=\"String\">%1</Data></Cell>")
            .arg(cell.text.toHtmlEscaped());
}

// Every cell is 1800 twips wide with a single border on each side. The right edges grow by that
// step, so three values give \cellx1800, \cellx3600 and \cellx5400.
QString rtfRow(const QStringList &values, bool bold)
{
    QString row = "\\trowd\\trgaph60";
    for (int i = 1; i <= values.size(); ++i)
        row += QString("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                       .arg(i * 1800);
    row += '\n';
    for (const QString &value : values)
        row += QString("\\pard\\intbl%1 %2%3\\cell\n")
                       .arg(bold ? "\\b" : "", TMarkupExportWriter::RtfEscaped(value),
                            bold ? "\\b0" : "");
    return row + "\\row\n";
}

} // namespace

// Each writer sends the file row by row: it never has to fit in memory as one text.

void TMarkupExportWriter::WriteHtml(const TGridExportRows &rows, const QString &title,
                                    QIODevice &out)
{
    // The document head and the title row go out in one write, before any data row.
    out.write(("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"
               + title.toHtmlEscaped() + "</title></head><body>\n<table border=\"1\">\n"
               + cellsHtml(rows.titles(), "th"))
                      .toUtf8());
    for (int r = 0; r < rows.rowCount(); ++r)
        out.write(cellsHtml(rows.rowTexts(r), "td").toUtf8());
    out.write("</table>\n</body></html>\n");
}

void TMarkupExportWriter::WriteSpreadsheetXml(const TGridExportRows &rows, QIODevice &out)
{
    QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application "
                   "progid=\"Excel.Sheet\"?>\n<Workbook "
                   "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                   "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                   "<Worksheet ss:Name=\"Sheet1\"><Table>\n<Row>";
    // Titles are always written as String cells, even when they look like numbers.
    for (const QString &title : rows.titles())
        head += xmlCell({title, std::nullopt});
    out.write((head + "</Row>\n").toUtf8());
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString xml = "<Row>";
        for (const auto &cell : rows.row(r))
            xml += xmlCell(cell);
        out.write((xml + "</Row>\n").toUtf8());
    }
    out.write("</Table></Worksheet></Workbook>\n");
}

void TMarkupExportWriter::WriteRtf(const TGridExportRows &rows, QIODevice &out)
{
    out.write("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil SimSun;}}\\f0\\fs18\n");
    // toLatin1 loses nothing here, because the row holds only RTF control words and text already
    // escaped to ASCII.
    out.write(rtfRow(rows.titles(), true).toLatin1());
    for (int r = 0; r < rows.rowCount(); ++r)
        out.write(rtfRow(rows.rowTexts(r), false).toLatin1());
    out.write("}\n");
}

QString TMarkupExportWriter::RtfEscaped(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        // Backslash and braces are RTF syntax and must be escaped. A newline becomes a line break
        // inside the cell, and every other control character, such as a tab or carriage return, is
        // dropped.
        if (c == '\\' || c == '{' || c == '}')
            escaped += '\\' + QString(c);
        else if (c == '\n')
            escaped += "\\line ";
        else if (code < 0x20)
            continue;
        else if (code < 0x80)
            escaped += c;
        else
            escaped += QString("\\u%1?").arg(short(code));
    }
    return escaped;
}

} // namespace ko::client
