#include "client/export/MarkupExportWriter.h"

#include <QIODevice>

namespace ko::client {

namespace {

QString cellsHtml(const QStringList &values, const char *tag)
{
    QString html = "<tr>";
    for (const QString &value : values)
        html += QString("<%1>%2</%1>").arg(tag, value.toHtmlEscaped());
    return html + "</tr>\n";
}

QString xmlCell(const TGridExportTable::Cell &cell)
{
    if (cell.number)
        return QString("<Cell><Data ss:Type=\"Number\">%1</Data></Cell>")
                .arg(QString::number(*cell.number, 'g', 15));
    return QString("<Cell><Data ss:Type=\"String\">%1</Data></Cell>")
            .arg(cell.text.toHtmlEscaped());
}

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

void TMarkupExportWriter::WriteHtml(const TGridExportTable &table, const QString &title,
                                    QIODevice &out)
{
    QString html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"
                   + title.toHtmlEscaped() + "</title></head><body>\n<table border=\"1\">\n";
    html += cellsHtml(table.titles, "th");
    for (const auto &row : table.rows) {
        QStringList values;
        for (const auto &cell : row)
            values << cell.text;
        html += cellsHtml(values, "td");
    }
    html += "</table>\n</body></html>\n";
    out.write(html.toUtf8());
}

void TMarkupExportWriter::WriteSpreadsheetXml(const TGridExportTable &table, QIODevice &out)
{
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application "
                  "progid=\"Excel.Sheet\"?>\n<Workbook "
                  "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                  "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                  "<Worksheet ss:Name=\"Sheet1\"><Table>\n<Row>";
    for (const QString &title : table.titles)
        xml += xmlCell({title, std::nullopt});
    xml += "</Row>\n";
    for (const auto &row : table.rows) {
        xml += "<Row>";
        for (const auto &cell : row)
            xml += xmlCell(cell);
        xml += "</Row>\n";
    }
    xml += "</Table></Worksheet></Workbook>\n";
    out.write(xml.toUtf8());
}

void TMarkupExportWriter::WriteRtf(const TGridExportTable &table, QIODevice &out)
{
    QString rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil SimSun;}}\\f0\\fs18\n";
    rtf += rtfRow(table.titles, true);
    for (const auto &row : table.rows) {
        QStringList values;
        for (const auto &cell : row)
            values << cell.text;
        rtf += rtfRow(values, false);
    }
    rtf += "}\n";
    out.write(rtf.toLatin1());
}

QString TMarkupExportWriter::RtfEscaped(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        const ushort code = c.unicode();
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
