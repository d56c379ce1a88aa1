#pragma once

#include "client/import/ImportTypes.h"

#include <QString>
#include <QStringList>

namespace ko::client {

/// Reads a file for import with the reader its kind needs: .xlsx, .xls (binary or XML
/// spreadsheet, told apart by the content), .csv and .txt.
class ImportFileReader
{
public:
    /// The open dialog's file types.
    static QStringList Filters();
    /// Throws ko::Error for an unknown kind or a file that cannot be read.
    static ImportRows Read(const QString &path, const ImportProgress &progress = {});
};

} // namespace ko::client
