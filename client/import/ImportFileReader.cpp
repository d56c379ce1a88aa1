/*
 * Picks the import reader by the file's suffix, compared in lower case. An xlsx, csv or txt file
 * goes straight to its reader. An .xls file is opened first, and its first 512 bytes decide
 * between the binary workbook reader and the XML spreadsheet parser.
 */
#include "client/import/ImportFileReader.h"

#include "client/import/CsvImportReader.h"
#include "client/import/SpreadsheetXmlImportReader.h"
#include "client/import/XlsImportReader.h"
#include "client/import/XlsxImportReader.h"

#include <QFile>
#include <QFileInfo>

namespace ko::client {

QStringList ImportFileReader::Filters()
{
    return {"所有支持的文件 (*.xlsx *.xls *.csv *.txt)", "Excel 2007 (*.xlsx)",
            "Microsoft Excel (*.xls)", "Comma separated values (*.csv)", "Text files (*.txt)"};
}

ImportRows ImportFileReader::Read(const QString &path, const ImportProgress &progress)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "xlsx")
        return XlsxImportReader::Read(path, progress);
    if (suffix == "csv" || suffix == "txt")
        return CsvImportReader::Read(path, progress);
    // Any other suffix, including none, is refused before the file is opened.
    if (suffix != "xls")
        throw Error(("不支持的文件类型：" + path).toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(("无法打开文件：" + path).toStdString());
    // peek does not move the read position, so readAll below still returns the whole file.
    const QByteArray head = file.peek(512);
    if (XlsImportReader::IsBinaryWorkbook(head))
        return XlsImportReader::Read(path, progress);
    // The grid export and spreadsheet programs' "XML Spreadsheet" write .xls files as XML.
    if (SpreadsheetXmlImportReader::IsXml(head))
        return SpreadsheetXmlImportReader::Parse(file.readAll(), progress);
    throw Error(("文件不是可识别的Excel文件：" + path).toStdString());
}

} // namespace ko::client
