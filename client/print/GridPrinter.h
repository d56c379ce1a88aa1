#pragma once

#include "client/export/GridExportRows.h"

#include <QList>
#include <QString>

#include <optional>

class QPageRanges;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace ko::client {

class DbGrid;

/// Prints a grid's visible columns and every row of its dataset under a caption, with page
/// numbers in the footer (see TGridPrintLayout): in a print preview the user prints from, or
/// straight to a PDF file. A4 with 12 mm margins unless the user chooses otherwise in the
/// preview.
class TGridPrinter
{
public:
    TGridPrinter(DbGrid &grid, const QString &caption);

    /// What a list window's print button does: reads the grid and opens the preview.
    static void Run(DbGrid &grid, const QString &caption, QWidget *parent);

    /// Reads the grid and shows the preview modally (through ExecModalForm). Its print button
    /// prints on the printer or into the PDF file chosen in the print dialog; a print that could
    /// not start is reported in a message.
    void Preview(QWidget *parent = nullptr);
    /// Reads the grid and writes its pages to a PDF file; false when the file could not be
    /// written, which then is left as it was.
    bool PrintToPdf(const QString &path);
    /// Paints the pages on `printer`: those of the page range it asks for, and each copy when
    /// it cannot make copies itself. Reads the grid unless it was read already. False when the
    /// printer could not start or failed.
    bool Print(QPrinter &printer);

    /// Pages of the last print or preview; 0 before one.
    int pageCount() const { return m_pageCount; }

    /// The document name given to the printer for `caption`. The print dialog proposes it, less
    /// its last ".suffix", as the PDF file's name: a caption ending in a version number such as
    /// "V1.0.0" would lose its last part.
    static QString DocName(const QString &caption);

    /// A4 portrait with the printer's margins.
    static void SetUpPage(QPagedPaintDevice &device);

private:
    void read();
    bool paint(QPagedPaintDevice &device, const QPageRanges &ranges, int copies);

    DbGrid &m_grid;
    QString m_caption;
    std::optional<TGridExportRows> m_rows;
    QList<int> m_widths;
    int m_pageCount = 0;
};

} // namespace ko::client
