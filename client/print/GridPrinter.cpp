/*
 * Reads a grid's rows and shown column widths, then pages them through TGridPrintLayout onto a
 * printer, the print preview or a PDF writer. Preview and PrintToPdf call read() first; Print
 * reads only when no rows are held yet, so the preview's repeated paint requests reuse what
 * Preview read. m_rows and m_widths are the state they share. paint lays out the whole table
 * before painting, begins the painter once, and asks the device for a new page before every page
 * but the first, once per copy. SetUpPage gives each device A4 portrait with equal margins before
 * painting.
 */
#include "client/print/GridPrinter.h"

#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/print/GridPrintLayout.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/WaitCursor.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>

namespace ko::client {

namespace {

// The same margin on all four sides of every page, in millimetres, as passed to QPageLayout in
// SetUpPage.
constexpr qreal MarginMillimetres = 12;

} // namespace

TGridPrinter::TGridPrinter(DbGrid &grid, const QString &caption)
    : m_grid(grid)
    , m_caption(caption)
{}

void TGridPrinter::Run(DbGrid &grid, const QString &caption, QWidget *parent)
{
    // A temporary printer is enough: Preview returns only after its local modal dialog is gone, so
    // the lambda capturing this never outlives it.
    TGridPrinter(grid, caption).Preview(parent);
}

void TGridPrinter::SetUpPage(QPagedPaintDevice &device)
{
    const QMarginsF margins(MarginMillimetres, MarginMillimetres, MarginMillimetres,
                            MarginMillimetres);
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins,
                                     QPageLayout::Millimeter));
}

void TGridPrinter::read()
{
    WaitCursor busy;
    // Replaces rows from any earlier read, so a new Preview or PrintToPdf shows the grid as it is
    // now.
    m_rows = TGridExportRows::FromGrid(m_grid);
    // The grid's widths as shown, visible columns in the table's order; the last one at its
    // own width, not stretched to the window's.
    m_widths.clear();
    for (const DbGridColumn *column : m_grid.visibleColumns())
        m_widths << m_grid.shownWidth(*column);
}

void TGridPrinter::Preview(QWidget *parent)
{
    read();
    // HighResolution makes the printer use its own resolution, not the screen's, for the layout
    // that is measured on it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(DocName(m_caption));
    SetUpPage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("GridPrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // A page needs room to be read: most of the screen rather than the dialog's small default.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.resize(screen->availableGeometry().size() * 0.85);
    // Qt emits paintRequested whenever the preview must be redrawn and when its print button is
    // pressed; each time, Print repaints the pages onto the printer it is handed.
    QObject::connect(
            &dialog, &QPrintPreviewDialog::paintRequested, &dialog, guarded([this](QPrinter *p) {
                if (!Print(*p))
                    ShowMessageBox(QStringLiteral("打印时发生错误，请确保打印机可用、文件路径"
                                                  "正确且没被锁定！"),
                                   QStringLiteral("错误"), MessageIcon::Error);
            }));
    ExecModalForm(dialog);
}

QString TGridPrinter::DocName(const QString &caption)
{
    static const QRegularExpression suffixed(QStringLiteral("^(.*)\\.\\S+$"));
    // A caption ending in a dot and non-blank characters gets ".pdf" appended, so that suffix is
    // the one removed: "报表V1.0" becomes "报表V1.0.pdf" and the proposed name stays "报表V1.0". Any
    // other caption is returned unchanged.
    return suffixed.match(caption).hasMatch() ? caption + QStringLiteral(".pdf") : caption;
}

bool TGridPrinter::PrintToPdf(const QString &path)
{
    read();
    // Written aside and renamed at the end: a failure leaves no half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The writer lives in this inner scope so it is destroyed, finishing the PDF, before
        // commit renames the file; an early false return leaves the QSaveFile uncommitted, so its
        // temporary is discarded.
        QPdfWriter writer(&file);
        writer.setTitle(m_caption);
        writer.setCreator(QStringLiteral("KoClient"));
        SetUpPage(writer);
        // No page range and one copy: the whole table once.
        if (!paint(writer, {}, 1))
            return false;
    }
    return file.commit();
}

bool TGridPrinter::Print(QPrinter &printer)
{
    if (!m_rows)
        read();
    // Only a page range the user chose restricts the pages; every other print range gives empty
    // ranges, which means all pages.
    const QPageRanges ranges
            = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    // A printer that makes copies itself gets one pass; otherwise each copy is painted in turn,
    // e.g. copyCount 3 gives three passes over the chosen pages.
    return paint(printer, ranges, printer.supportsMultipleCopies() ? 1 : printer.copyCount());
}

bool TGridPrinter::paint(QPagedPaintDevice &device, const QPageRanges &ranges, int copies)
{
    // Laid out in full first, so that every footer knows the page count.
    const TGridPrintLayout layout(*m_rows, m_widths, m_caption, device);
    // Kept for pageCount() even when painting then fails.
    m_pageCount = layout.pageCount();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // begin() already opened the first page, so newPage is asked for before every later page,
    // including the first page of a second copy.
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = 0; page < layout.pageCount(); ++page) {
            // Ranges count pages from 1 and the layout from 0: a range of 2-3 paints layout pages
            // 1 and 2.
            if (!ranges.isEmpty() && !ranges.contains(page + 1))
                continue;
            if (!first && !device.newPage())
                return false;
            first = false;
            layout.paintPage(painter, page);
        }
    }
    return painter.end();
}

} // namespace ko::client
