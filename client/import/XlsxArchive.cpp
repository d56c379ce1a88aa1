/*
 * Opens a workbook's zip container through libzip, either from a file or from bytes, and reads
 * entries by name in ChunkSize pieces. A running total is checked against MaxEntrySize as the
 * pieces arrive. Both openers pass their source to openSource, which turns any failure into
 * ko::Error. The archive is discarded through Closer when the object is destroyed.
 */
#include "client/import/XlsxArchive.h"

#include "shared/Error.h"

#include <zip.h>

namespace ko::client {

namespace {

[[noreturn]] void notAWorkbook()
{
    throw Error("文件不是有效的Excel工作簿（.xlsx）。");
}

// On success the archive owns the source. On failure no archive took it, so it is freed here. A
// null source means that creating it already failed.
zip_t *openSource(zip_source_t *source)
{
    if (!source)
        notAWorkbook();
    zip_error_t error;
    zip_error_init(&error);
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        notAWorkbook();
    }
    return archive;
}

} // namespace

void XlsxArchive::Closer::operator()(zip *archive) const
{
    // Discarding closes the archive without writing anything back, which matches an archive opened
    // read-only.
    zip_discard(archive);
}

XlsxArchive::XlsxArchive() = default;
XlsxArchive::XlsxArchive(XlsxArchive &&) noexcept = default;
XlsxArchive &XlsxArchive::operator=(XlsxArchive &&) noexcept = default;
XlsxArchive::~XlsxArchive() = default;

XlsxArchive XlsxArchive::OpenFile(const QString &path)
{
    XlsxArchive archive;
    zip_error_t error;
    zip_error_init(&error);
    // Offset 0 with length -1 reads the whole file.
    zip_source_t *source = zip_source_file_create(path.toLocal8Bit().constData(), 0, -1, &error);
    zip_error_fini(&error);
    if (!source)
        throw Error(("无法打开文件：" + path).toStdString());
    archive.m_zip.reset(openSource(source));
    return archive;
}

XlsxArchive XlsxArchive::OpenBytes(const QByteArray &bytes)
{
    XlsxArchive archive;
    // The buffer source does not own its data, so the copy is kept in the object. m_zip is
    // declared after m_bytes, so it is destroyed before the data it reads.
    archive.m_bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(
            archive.m_bytes.constData(), zip_uint64_t(archive.m_bytes.size()), 0, &error);
    zip_error_fini(&error);
    archive.m_zip.reset(openSource(source));
    return archive;
}

bool XlsxArchive::contains(const QString &name) const
{
    return zip_name_locate(m_zip.get(), name.toUtf8().constData(), 0) >= 0;
}

qint64 XlsxArchive::declaredSize(const QString &name) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip.get(), name.toUtf8().constData(), 0, &stat) != 0
        || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    // Capped at MaxEntrySize so that a progress total never exceeds what read will hand out.
    return qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(MaxEntrySize)));
}

void XlsxArchive::read(const QString &name,
                       const std::function<void(const QByteArray &)> &chunk) const
{
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(
            zip_fopen(m_zip.get(), name.toUtf8().constData(), 0), zip_fclose);
    if (!file)
        throw Error(("工作簿缺少部件：" + name).toStdString());
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            throw Error(("工作簿已损坏，无法读取：" + name).toStdString());
        // zip_fread returns 0 at the end of the entry.
        if (got == 0)
            return;
        total += got;
        // The total is checked before the chunk is handed on, so no byte past the limit reaches
        // the callback; an entry of exactly MaxEntrySize bytes still passes.
        if (total > MaxEntrySize)
            throw Error(("工作簿的部件过大：" + name).toStdString());
        chunk(QByteArray(buffer.constData(), qsizetype(got)));
    }
}

QByteArray XlsxArchive::readAll(const QString &name) const
{
    QByteArray all;
    read(name, [&](const QByteArray &chunk) { all += chunk; });
    return all;
}

} // namespace ko::client
