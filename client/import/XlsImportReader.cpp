/*
 * Reads the first worksheet of a binary workbook through FreeXL into ImportRows: one row per sheet
 * row, numbered from 1, with each cell turned into text by cellText. A unique_ptr closes the
 * library handle on every exit, including the throws from unreadable. Progress is reported every
 * thousand rows and once more at the end.
 */
#include "client/import/XlsImportReader.h"

#include <freexl.h>

#include <memory>

namespace ko::client {

namespace {

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return QString::number(cell.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

[[noreturn]] void unreadable(const QString &path, int code)
{
    throw Error(QString("无法读取Excel文件%1（错误%2）。").arg(path).arg(code).toStdString());
}

} // namespace

bool XlsImportReader::IsBinaryWorkbook(const QByteArray &head)
{
    // Compares the first eight bytes with a fixed signature; a head shorter than eight bytes never
    // matches.
    return head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

ImportRows XlsImportReader::Read(const QString &path, const ImportProgress &progress)
{
    const void *handle = nullptr;
    int code = freexl_open(path.toLocal8Bit().constData(), &handle);
    // The guard is created before the error check so that a handle set by a failed open is still
    // closed; unique_ptr never calls freexl_close on a null handle.
    std::unique_ptr<const void, int (*)(const void *)> closing(handle, freexl_close);
    if (code != FREEXL_OK)
        unreadable(path, code);
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        throw Error("Excel文件有密码保护，请先取消保护再导入。");
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if ((code = freexl_select_active_worksheet(handle, 0)) != FREEXL_OK
        || (code = freexl_worksheet_dimensions(handle, &rowCount, &columnCount)) != FREEXL_OK)
        unreadable(path, code);
    ImportRows rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
        ImportRow row{int(r) + 1, {}};
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            if ((code = freexl_get_cell_value(handle, r, c, &cell)) != FREEXL_OK)
                unreadable(path, code);
            row.cells << cellText(cell);
        }
        // Trailing empty cells are dropped, so a blank row becomes a row with no cells that still
        // keeps its line number.
        while (!row.cells.isEmpty() && row.cells.last().isEmpty())
            row.cells.removeLast();
        rows << std::move(row);
        // Reports at rows 0, 1000, 2000 and so on.
        if (r % 1000 == 0)
            reportProgress(progress, r, rowCount);
    }
    reportProgress(progress, rowCount, rowCount);
    return rows;
}

} // namespace ko::client
