#include "client/export/XlsxExportWriter.h"

#include <xlsxwriter.h>

namespace ko::client {

bool TXlsxExportWriter::Write(const TGridExportRows &rows, const QString &path)
{
    // Constant-memory mode writes each row out once the next one starts (strings inline rather
    // than in a shared table), so a long list costs no more memory than a short one.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) { // the sheet's temporary file could not be made
        workbook_close(workbook);
        return false;
    }
    const QStringList &titles = rows.titles();
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QList<TGridExportRows::Cell> row = rows.row(r);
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
