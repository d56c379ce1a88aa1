/*
 * Lays out a grid's rows for printing on a paint device and paints them one page at a time. The
 * constructor runs fixed steps in order: shrink the body font when the grid is wider than the
 * page, place the header and footer bands, share the page width among the columns, measure the
 * title row, then measure every row and record each page's first row. Each step reads what the
 * earlier ones set, so the order cannot change. paintPage then draws the header, titles, that
 * page's rows and the footer from these stored measures.
 */
#include "client/print/GridPrintLayout.h"

#include "client/export/GridExportRows.h"
#include "client/print/WrappedText.h"
#include "client/widgets/SongFont.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace ko::client {

namespace {

constexpr qreal HeaderPoints = 12;
constexpr qreal FooterPoints = 10;
constexpr qreal BodyPoints = 9;
// Below this a shrunk grid would no longer be readable on paper; its rows wrap instead.
constexpr qreal SmallestBodyPoints = 5;
// The resolution at which the grid's pixel widths were laid out.
constexpr qreal ScreenDpi = 96;
constexpr qreal MillimetresPerInch = 25.4;

} // namespace

// &[Page] and &[Pages] are placeholders that FooterText fills.
const QString TGridPrintLayout::FooterTemplate = QStringLiteral("第&[Page]页，共&[Pages]页");

TGridPrintLayout::TGridPrintLayout(const TGridExportRows &rows, const QList<int> &gridWidths,
                                   const QString &caption, QPaintDevice &device)
    : m_rows(rows)
    , m_caption(caption)
    , m_device(device)
    , m_headerFont(SongFont(HeaderPoints, true))
    , m_footerFont(SongFont(FooterPoints))
    , m_bodyFont(SongFont(BodyPoints))
    , m_titleFont(SongFont(BodyPoints, true))
    , m_page(0, 0, device.width(), device.height())
    , m_padX(mm(1))
    , m_padY(mm(0.6))
{
    fitBodyToPage(gridWidths);
    placeHeaderAndFooter();
    placeColumns(gridWidths);
    measureTitles();
    paginate();
}

QString TGridPrintLayout::FooterText(int page, int pageCount)
{
    // Page 2 of 5 gives "第2页，共5页".
    return QString(FooterTemplate)
            .replace(QStringLiteral("&[Pages]"), QString::number(pageCount))
            .replace(QStringLiteral("&[Page]"), QString::number(page));
}

qreal TGridPrintLayout::mm(qreal millimetres) const
{
    // Uses the vertical resolution: at 600 dpi one millimetre is 600 / 25.4 ≈ 23.6 device units.
    return millimetres * m_device.logicalDpiY() / MillimetresPerInch;
}

void TGridPrintLayout::fitBodyToPage(const QList<int> &gridWidths)
{
    // A grid wider than the page is shrunk as a whole, its text included, so that what fits a
    // column on screen fits it on paper rather than breaking a short number over two lines.
    const qreal gridWidth = std::accumulate(gridWidths.begin(), gridWidths.end(), qreal(0))
                            * m_device.logicalDpiX() / ScreenDpi;
    if (gridWidth <= m_page.width())
        return;
    // For a 4800-unit page and a 7500-unit grid this gives 9 × 4800 / 7500 = 5.76 points; a
    // 12500-unit grid would give 3.46, which is raised to 5.
    const qreal points = std::max(BodyPoints * m_page.width() / gridWidth, SmallestBodyPoints);
    m_bodyFont.setPointSizeF(points);
    m_titleFont.setPointSizeF(points);
    // The horizontal padding shrinks with the text, so a cell keeps its proportions.
    m_padX *= points / BodyPoints;
}

void TGridPrintLayout::placeHeaderAndFooter()
{
    m_headerHeight = QFontMetricsF(m_headerFont, &m_device).height();
    // The header rule sits 1 mm below the caption, and the body starts 2 mm below the rule.
    m_headerLine = m_headerHeight + mm(1);
    m_bodyTop = m_headerLine + mm(2);
    m_footerTop = m_page.height() - QFontMetricsF(m_footerFont, &m_device).height();
    // The footer's text fills the bottom of the page, and the body stops 2 mm above it.
    m_bodyBottom = m_footerTop - mm(2);
}

void TGridPrintLayout::placeColumns(const QList<int> &gridWidths)
{
    // Each column keeps its share of the grid's width; columns without a width get an even one.
    QList<qreal> shares;
    // The column count comes from the titles; value() gives 0 for a title without a width, and
    // every share is at least 1.
    for (int i = 0; i < m_rows.titles().size(); ++i)
        shares << std::max(gridWidths.value(i), 1);
    const qreal total = std::accumulate(shares.begin(), shares.end(), qreal(0));
    qreal left = 0;
    for (qreal share : shares) {
        // The widths add up to the page width: shares 100 and 300 give a quarter and three
        // quarters.
        const qreal width = m_page.width() * share / total;
        m_columnLefts << left;
        m_columnWidths << width;
        left += width;
    }
}

void TGridPrintLayout::measureTitles()
{
    const QFontMetricsF metrics(m_titleFont, &m_device);
    const qreal lineHeight = metrics.height();
    qreal height = lineHeight;
    for (int i = 0; i < m_rows.titles().size(); ++i)
        height = std::max(height, textHeight(m_rows.titles()[i], m_titleFont, metrics, i));
    // Titles never take more than a third of the page: the rows need room below them.
    const qreal room = m_bodyBottom - m_bodyTop;
    // With 3000 units of room, titles needing 1200 are cut to 1000, but never below one line plus
    // padding.
    m_titleHeight = std::min(height + 2 * m_padY, std::max(room / 3, lineHeight + 2 * m_padY));
    const qreal rowLine = QFontMetricsF(m_bodyFont, &m_device).height() + 2 * m_padY;
    // A row never exceeds what is left under the titles, so even the tallest row fits on one page.
    m_maxRowHeight = std::max(room - m_titleHeight, rowLine);
}

void TGridPrintLayout::paginate()
{
    // Room for rows on one page: the body band minus the title row repeated on each page.
    const qreal room = m_bodyBottom - m_bodyTop - m_titleHeight;
    const int rows = m_rows.rowCount();
    m_rowHeights.reserve(rows);
    m_pageStarts.push_back(0);
    qreal used = 0;
    // With 100 units of room and three rows of 40, pages start at rows 0 and 2; with no rows there
    // is still one page, holding just the titles.
    for (int row = 0; row < rows; ++row) {
        const qreal height = rowHeight(row);
        m_rowHeights.push_back(float(height));
        // A page holds at least one row, so every page moves on.
        if (used > 0 && used + height > room) {
            m_pageStarts.push_back(row);
            used = 0;
        }
        used += height;
    }
}

qreal TGridPrintLayout::rowHeight(int row) const
{
    const QList<TGridExportRows::Cell> cells = m_rows.row(row);
    const QFontMetricsF metrics(m_bodyFont, &m_device);
    qreal height = metrics.height();
    // Cells beyond the last column are not measured.
    for (int i = 0; i < cells.size() && i < m_columnWidths.size(); ++i)
        height = std::max(height, textHeight(cells[i].text, m_bodyFont, metrics, i));
    // The cap clips an over-tall cell instead of letting it push past the page.
    return std::min(height + 2 * m_padY, m_maxRowHeight);
}

qreal TGridPrintLayout::textHeight(const QString &text, const QFont &font,
                                   const QFontMetricsF &metrics, int column) const
{
    // The text's room is the column less the padding on both sides.
    const qreal width = m_columnWidths[column] - 2 * m_padX;
    // Most cells hold one short line: no layout needed for them.
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width)
        return metrics.height();
    return TWrappedText(text, font, width, Qt::AlignLeft, &m_device).height();
}

QRectF TGridPrintLayout::cellRect(int column, qreal top, qreal height) const
{
    return QRectF(m_columnLefts[column], top, m_columnWidths[column], height);
}

void TGridPrintLayout::paintPage(QPainter &painter, int page) const
{
    paintHeader(painter);
    paintTitles(painter);
    const int first = m_pageStarts.at(page);
    // The page's rows run up to the next page's first row, or to the last row on the last page.
    const int end = page + 1 < pageCount() ? m_pageStarts[page + 1] : int(m_rowHeights.size());
    qreal top = m_bodyTop + m_titleHeight;
    for (int row = first; row < end; ++row) {
        paintRow(painter, row, top);
        top += m_rowHeights[row];
    }
    paintFooter(painter, page);
}

void TGridPrintLayout::paintHeader(QPainter &painter) const
{
    painter.setFont(m_headerFont);
    const QFontMetricsF metrics(m_headerFont, &m_device);
    painter.drawText(QRectF(0, 0, m_page.width(), m_headerHeight), Qt::AlignCenter,
                     metrics.elidedText(m_caption, Qt::ElideRight, m_page.width()));
    painter.setPen(QPen(Qt::black, mm(0.3)));
    painter.drawLine(QPointF(0, m_headerLine), QPointF(m_page.width(), m_headerLine));
}

void TGridPrintLayout::paintFooter(QPainter &painter, int page) const
{
    painter.setFont(m_footerFont);
    painter.drawText(QRectF(0, m_footerTop, m_page.width(), m_page.height() - m_footerTop),
                     Qt::AlignCenter, FooterText(page + 1, pageCount()));
}

void TGridPrintLayout::paintTitles(QPainter &painter) const
{
    for (int i = 0; i < m_columnWidths.size(); ++i)
        paintCell(painter, cellRect(i, m_bodyTop, m_titleHeight), m_rows.titles()[i], m_titleFont,
                  Qt::AlignCenter);
}

void TGridPrintLayout::paintRow(QPainter &painter, int row, qreal top) const
{
    const QList<TGridExportRows::Cell> cells = m_rows.row(row);
    for (int i = 0; i < m_columnWidths.size(); ++i) {
        const TGridExportRows::Cell cell = cells.value(i);
        // Numbers stand right as in the grid.
        paintCell(painter, cellRect(i, top, m_rowHeights[row]), cell.text, m_bodyFont,
                  cell.number ? Qt::AlignRight : Qt::AlignLeft);
    }
}

void TGridPrintLayout::paintCell(QPainter &painter, const QRectF &cell, const QString &text,
                                 const QFont &font, Qt::Alignment alignment) const
{
    painter.setPen(QPen(Qt::black, mm(0.1)));
    painter.setBrush(Qt::NoBrush);
    // The border is drawn even for an empty cell, so the grid lines stay whole.
    painter.drawRect(cell);
    if (text.isEmpty())
        return;
    QRectF inner = cell.adjusted(m_padX, m_padY, -m_padX, -m_padY);
    const TWrappedText wrapped(text, font, inner.width(), alignment, &m_device);
    // Only titles, drawn with AlignCenter, include the vertical centring; body cells stand at the
    // top of their row.
    if (alignment & Qt::AlignVCenter && wrapped.height() < inner.height())
        inner.adjust(0, (inner.height() - wrapped.height()) / 2, 0, 0);
    wrapped.paint(painter, inner);
}

} // namespace ko::client
