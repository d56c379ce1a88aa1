#pragma once

#include "shared/Error.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace ko::client {

/// One row of an imported file: where it stands in the file (1-based, as the user sees it in a
/// spreadsheet or a text editor) and its cells as text.
struct ImportRow
{
    int line = 0;
    QStringList cells;
};

/// The rows of a file (of a workbook's first sheet), the title row first.
using ImportRows = QList<ImportRow>;

/// Told how far a long read or check has come (`done` of `total`, in any unit); answers false
/// to stop it.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

/// The user stopped an import before anything was stored.
class ImportCancelled : public Error
{
public:
    ImportCancelled()
        : Error("导入已取消，没有保存任何数据。")
    {}
};

/// Asks `progress` (when there is one) and throws ImportCancelled when it answers stop.
inline void reportProgress(const ImportProgress &progress, qint64 done, qint64 total)
{
    if (progress && !progress(done, total))
        throw ImportCancelled();
}

} // namespace ko::client
