#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct zip;

namespace ko::client {

/// The zip container of a workbook, read entry by entry. Entries are read in chunks and with a
/// ceiling on their unpacked size, so that a small file that unpacks to gigabytes is refused
/// instead of filling the memory.
class XlsxArchive
{
public:
    static constexpr qint64 MaxEntrySize = qint64(256) << 20;
    static constexpr qint64 ChunkSize = 64 * 1024;

    /// Throw ko::Error when the bytes are no zip file.
    static XlsxArchive OpenFile(const QString &path);
    static XlsxArchive OpenBytes(const QByteArray &bytes);

    XlsxArchive(XlsxArchive &&) noexcept;
    XlsxArchive &operator=(XlsxArchive &&) noexcept;
    ~XlsxArchive();

    bool contains(const QString &name) const;
    /// The unpacked size the archive declares for the entry (0 when it declares none).
    qint64 declaredSize(const QString &name) const;
    /// Hands the entry's unpacked bytes to `chunk` piece by piece; throws ko::Error when the
    /// entry is missing, damaged or larger than MaxEntrySize.
    void read(const QString &name, const std::function<void(const QByteArray &)> &chunk) const;
    QByteArray readAll(const QString &name) const;

private:
    XlsxArchive();

    struct Closer
    {
        void operator()(zip *archive) const;
    };
    QByteArray m_bytes; // what an archive opened on bytes reads from
    std::unique_ptr<zip, Closer> m_zip;
};

} // namespace ko::client
