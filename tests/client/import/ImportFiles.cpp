/*
 * Builds input files for import tests: xlsx workbooks through libxlsxwriter, zip archives in
 * memory through libzip, GB18030 text through iconv, and raw files through QFile. writeXlsx writes
 * the plain rows first, then each formatted cell with its own format. daySerial gives spreadsheet
 * day serials in either the 1900 or the 1904 epoch, for use as formatted cell values. Failures
 * stop the test through gtest assertions or throw std::runtime_error.
 */
#include "tests/client/import/ImportFiles.h"

#include <QFile>

#include <gtest/gtest.h>
#include <iconv.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ko::test {

namespace {

void writeFormatted(lxw_workbook *workbook, lxw_worksheet *sheet, const FormattedCell &cell)
{
    lxw_format *format = workbook_add_format(workbook);
    // An empty code selects a built-in number format by index; otherwise the custom code string is
    // used.
    if (cell.code.isEmpty())
        format_set_num_format_index(format, uint8_t(cell.builtIn));
    else
        format_set_num_format(format, cell.code.toUtf8().constData());
    worksheet_write_number(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column), cell.value, format);
}

} // namespace

double daySerial(int year, int month, int day, int hour, int minute, int second, bool date1904)
{
    lxw_datetime when{year, month, day, hour, minute, double(second)};
    // The whole day is the integer part, so noon adds 0.5 to that day's serial.
    return lxw_datetime_to_excel_date_epoch(&when, date1904 ? LXW_EPOCH_1904 : LXW_EPOCH_1900);
}

void writeXlsx(const QString &path, const QList<QStringList> &rows, bool constantMemory,
               const QList<FormattedCell> &formatted)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    ASSERT_NE(workbook, nullptr);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &cell = rows[r][c];
            bool number = false;
            const double value = cell.toDouble(&number);
            // Text that parses as a number becomes a numeric cell unless it starts with 0, so a
            // code such as 001 keeps its zeros as text. Empty cells are not written.
            if (number && !cell.startsWith('0'))
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, nullptr);
            else if (!cell.isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(),
                                       nullptr);
        }
    }
    for (const FormattedCell &cell : formatted)
        writeFormatted(workbook, sheet, cell);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip_open_from_source");
    // The extra reference keeps the memory source alive after zip_close frees the archive, so its
    // bytes can be read back.
    zip_source_keep(target);
    for (const auto &[name, content] : entries) {
        // libzip reads the data when the archive is closed and frees its copy then.
        void *copy = std::malloc(std::size_t(content.size()) + 1);
        std::memcpy(copy, content.constData(), std::size_t(content.size()));
        // The final 1 gives libzip ownership of the copy.
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(content.size()), 1);
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    // Seeking to the end gives the archive's size; the read then starts again from the beginning.
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    zip_source_read(target, bytes.data(), zip_uint64_t(size));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

QByteArray toGb18030(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    // No character more than doubles: a two-byte UTF-8 character can take four bytes in GB18030.
    // The extra four bytes are slack.
    QByteArray out(utf8.size() * 2 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(utf8.constData());
    std::size_t inLeft = std::size_t(utf8.size());
    char *to = out.data();
    std::size_t outLeft = std::size_t(out.size());
    // A single call converts everything; size_t(-1) signals an invalid sequence or a full buffer.
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (done == std::size_t(-1))
        throw std::runtime_error("iconv to GB18030");
    // Trims the buffer to the bytes written, measured by how far the output pointer moved.
    out.resize(to - out.data());
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Write-only opening truncates any existing file; QFile closes it on leaving scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace ko::test
