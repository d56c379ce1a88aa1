/*
 * Reads the rows of the first Worksheet of an XML spreadsheet with a streaming reader. Row and
 * Cell elements advance a row number and a column position, and an ss:Index attribute can move
 * either one forward. Text inside Data elements is gathered and stored in its column when the Cell
 * ends, with skipped columns padded with empty texts.
 */
#include "client/import/SpreadsheetXmlImportReader.h"

#include <QFile>
#include <QXmlStreamReader>

namespace ko::client {

namespace {

constexpr int MaxColumns = 1024;
constexpr int MaxRows = 1048576;

/// An ss:Index attribute (1-based) as a 0-based position, or `next` when there is none.
int indexOr(const QXmlStreamReader &xml, int next, int limit)
{
    bool ok = false;
    const int index = xml.attributes()
                              .value(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"),
                                     QStringLiteral("Index"))
                              .toInt(&ok);
    if (!ok)
        return next;
    // The index must be greater than next and at most limit: with next 5, Index 5 throws and Index
    // 6 gives 5.
    if (index <= next || index > limit)
        throw Error(QString("电子表格已损坏（第%1行）：位置%2无效。")
                            .arg(xml.lineNumber())
                            .arg(index)
                            .toStdString());
    return index - 1;
}

} // namespace

bool SpreadsheetXmlImportReader::IsXml(const QByteArray &head)
{
    const QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    return text.trimmed().startsWith('<');
}

ImportRows SpreadsheetXmlImportReader::Read(const QString &path, const ImportProgress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(("无法打开文件：" + path).toStdString());
    return Parse(file.readAll(), progress);
}

ImportRows SpreadsheetXmlImportReader::Parse(const QByteArray &bytes,
                                             const ImportProgress &progress)
{
    QXmlStreamReader xml(bytes);
    ImportRows rows;
    ImportRow row;
    int column = -1;
    int worksheets = 0;
    bool inData = false;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"Worksheet")
                ++worksheets;
            // Before any Worksheet element the count is 0, so content there is skipped just like
            // content of a second or later worksheet.
            if (worksheets != 1)
                break;
            if (xml.name() == u"Row") {
                // Without an Index the row number is the previous one plus one, starting at 1
                // because a fresh row's line is 0.
                row = {indexOr(xml, row.line, MaxRows) + 1, {}};
                column = -1;
            } else if (xml.name() == u"Cell") {
                column = indexOr(xml, column + 1, MaxColumns);
                text.clear();
            } else if (xml.name() == u"Data") {
                inData = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (worksheets != 1)
                break;
            if (xml.name() == u"Data") {
                inData = false;
            } else if (xml.name() == u"Cell" && !text.isEmpty()) {
                while (row.cells.size() <= column)
                    row.cells << QString();
                row.cells[column] = text;
            } else if (xml.name() == u"Row") {
                rows << row;
                // Progress is asked every 1000 rows, as the reader's character offset against the
                // byte count, and may throw ImportCancelled.
                if (rows.size() % 1000 == 0)
                    reportProgress(progress, xml.characterOffset(), bytes.size());
            }
            break;
        case QXmlStreamReader::Characters:
            if (inData)
                text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        throw Error(QString("电子表格已损坏（第%1行）：%2")
                            .arg(xml.lineNumber())
                            .arg(xml.errorString())
                            .toStdString());
    // A well-formed file with no Worksheet is refused rather than read as empty.
    if (worksheets == 0)
        throw Error("文件中没有工作表。");
    return rows;
}

} // namespace ko::client
