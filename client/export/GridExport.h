#pragma once

#include "client/export/GridExportFormat.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ko::client {

class DbGrid;
class TGridExportRows;

/// Exports a grid to a file the user chooses: every row in the visible columns with their
/// titles, in one of the formats of TGridExportFormat.
class TGridExport
{
public:
    /// The save dialog: proposed name and file types in; false on cancel, else the chosen
    /// name and file type out. Tests replace it.
    using SaveDialog
            = std::function<bool(QWidget *parent, const QString &proposedName,
                                 const QStringList &filters, QString &fileName, QString &filter)>;
    static void SetSaveDialog(SaveDialog dialog);
    /// Asks for a file name through the save dialog; false on cancel.
    static bool AskFileName(QWidget *parent, const QString &proposedName,
                            const QStringList &filters, QString &fileName, QString &filter);

    /// The messages of an export; each window keeps its own wording.
    struct Texts
    {
        QString noRows;
        QString writeFailed;
        QString caption;
    };
    /// The main window's wording.
    static Texts MainWindowTexts();

    /// Asks for the file and writes it; reports an empty list or a failed write in a message.
    static void Run(DbGrid &grid, const QString &caption, QWidget *parent);
    static void Run(DbGrid &grid, const QString &caption, QWidget *parent, const Texts &texts);
    /// Writes the rows to `path` in `format`; false when the file could not be written.
    static bool Write(const TGridExportRows &rows, TGridExportFormat::Format format,
                      const QString &path, const QString &title);
};

} // namespace ko::client
