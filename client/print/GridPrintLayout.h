#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <vector>

class QFontMetricsF;
class QPainter;
class QPaintDevice;

namespace ko::client {

class TGridExportRows;

/// The pages of a grid table on one paint device: the caption centred at the top with a line
/// under it, a title row on every page, the rows in columns scaled from the grid's widths to the
/// page width, each row as high as its tallest wrapped cell (a cell taller than a page is cut),
/// and "第n页，共N页" centred at the bottom. Only the row heights and where each page starts
/// are kept; a page is painted from the table when asked for.
class TGridPrintLayout
{
public:
    /// The footer; the page number goes in for &[Page], the page count for &[Pages].
    static const QString FooterTemplate;

    /// `gridWidths` holds one width per title of `rows`, which must outlive the layout.
    TGridPrintLayout(const TGridExportRows &rows, const QList<int> &gridWidths,
                     const QString &caption, QPaintDevice &device);

    int pageCount() const { return int(m_pageStarts.size()); }
    /// Paints page `page` (from 0) with the painter's origin at the top left of the printable
    /// area.
    void paintPage(QPainter &painter, int page) const;

    static QString FooterText(int page, int pageCount);

private:
    qreal mm(qreal millimetres) const;
    void fitBodyToPage(const QList<int> &gridWidths);
    void placeHeaderAndFooter();
    void placeColumns(const QList<int> &gridWidths);
    void measureTitles();
    void paginate();
    qreal rowHeight(int row) const;
    /// `metrics` are those of `font` on the device.
    qreal textHeight(const QString &text, const QFont &font, const QFontMetricsF &metrics,
                     int column) const;
    QRectF cellRect(int column, qreal top, qreal height) const;

    void paintHeader(QPainter &painter) const;
    void paintFooter(QPainter &painter, int page) const;
    void paintTitles(QPainter &painter) const;
    void paintRow(QPainter &painter, int row, qreal top) const;
    void paintCell(QPainter &painter, const QRectF &cell, const QString &text, const QFont &font,
                   Qt::Alignment alignment) const;

    const TGridExportRows &m_rows;
    QString m_caption;
    QPaintDevice &m_device;
    QFont m_headerFont;
    QFont m_footerFont;
    QFont m_bodyFont;
    QFont m_titleFont;
    QRectF m_page;
    qreal m_headerHeight = 0;
    qreal m_headerLine = 0;
    qreal m_footerTop = 0;
    qreal m_bodyTop = 0;
    qreal m_bodyBottom = 0;
    qreal m_padX = 0;
    qreal m_padY = 0;
    qreal m_titleHeight = 0;
    qreal m_maxRowHeight = 0;
    QList<qreal> m_columnLefts;
    QList<qreal> m_columnWidths;
    std::vector<float> m_rowHeights;
    std::vector<int> m_pageStarts;
};

} // namespace ko::client
