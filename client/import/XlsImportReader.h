#pragma once

#include "client/import/ImportTypes.h"

#include <QString>

namespace ko::client {

/// Reads the first sheet of an Excel 97–2003 workbook (.xls, the binary kind): texts as they
/// stand, numbers without a trailing ".0", dates as "YYYY-MM-DD".
class XlsImportReader
{
public:
    /// Whether the bytes start like the binary kind (a compound document).
    static bool IsBinaryWorkbook(const QByteArray &head);
    /// Throws ko::Error when the file is no such workbook or is protected.
    static ImportRows Read(const QString &path, const ImportProgress &progress = {});
};

} // namespace ko::client
