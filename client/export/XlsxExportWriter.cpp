#include "client/export/XlsxExportWriter.h"

#include <xlsxwriter.h>

namespace ko::client {

bool TXlsxExportWriter::Write(const TGridExportTable &table, const QString &path)
{
    lxw_workbook *workbook = workbook_new(path.toLocal8Bit().constData());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    for (int c = 0; c < table.titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.titles[c].toUtf8().constData(),
                               nullptr);
    for (int r = 0; r < table.rows.size(); ++r) {
        const auto &row = table.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const auto &cell = row[c];
            if (cell.number)
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), *cell.number,
                                       nullptr);
            else if (!cell.text.isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                       cell.text.toUtf8().constData(), nullptr);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace ko::client
