/*
 * Breaks a cell's text into lines with QTextLayout once, at construction, stacking them from the
 * top and summing their heights, so height() can size a row before anything is painted. Painting
 * reuses those lines: it draws as many as the rectangle holds and, when some are left over, draws
 * the last visible one shortened with an ellipsis. The layout, font, width and alignment fixed at
 * construction are what both steps share.
 */
#include "client/print/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace ko::client {

namespace {

// Rounding in the line heights must not cost a line that was measured to fit.
constexpr qreal FitTolerance = 0.5;

} // namespace

TWrappedText::TWrappedText(const QString &text, const QFont &font, qreal width,
                           Qt::Alignment alignment, QPaintDevice *device)
    : m_layout(Normalized(text), font, device)
    , m_font(font)
    , m_width(std::max<qreal>(width, 1))
    , m_alignment(alignment & Qt::AlignHorizontal_Mask)
{
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    // Lines are created until the text runs out, each placed directly below the previous one, so
    // m_height ends as the sum of all line heights.
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, m_height));
        m_height += line.height();
    }
    m_layout.endLayout();
}

QString TWrappedText::Normalized(const QString &text)
{
    QString normalized = text;
    // Carriage returns are dropped and each newline becomes U+2028, so "a\r\nb" turns into two
    // lines of one paragraph.
    normalized.remove(QLatin1Char('\r'));
    normalized.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return normalized;
}

void TWrappedText::paint(QPainter &painter, const QRectF &rect) const
{
    const int count = m_layout.lineCount();
    // Starts at 1: the first line is painted even when the rectangle is lower than it.
    int shown = 1;
    // Counts further lines whose bottom lies within the height plus the tolerance; with 10-unit
    // lines and a 25-unit rect, the second line (bottom 20) fits and the third (bottom 30) does
    // not, so shown is 2.
    while (shown < count && m_layout.lineAt(shown).rect().bottom() <= rect.height() + FitTolerance)
        ++shown;
    if (shown == count) {
        m_layout.draw(&painter, rect.topLeft());
        return;
    }
    // All but the last shown line are drawn as laid out; the last is drawn with an ellipsis
    // because more text follows it.
    for (int i = 0; i + 1 < shown; ++i)
        m_layout.lineAt(i).draw(&painter, rect.topLeft());
    paintElided(painter, m_layout.lineAt(shown - 1), rect);
}

void TWrappedText::paintElided(QPainter &painter, const QTextLine &line, const QRectF &rect) const
{
    // The line's own text, shortened until the ellipsis fits behind it.
    const QString ellipsis(QChar(0x2026));
    const QFontMetricsF metrics(m_font, painter.device());
    QString text = m_layout.text().mid(line.textStart(), line.textLength());
    text.remove(QChar::LineSeparator);
    while (!text.isEmpty() && metrics.horizontalAdvance(text + ellipsis) > m_width)
        text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
    const QFont saved = painter.font();
    painter.setFont(m_font);
    painter.drawText(QRectF(rect.left(), rect.top() + line.y(), m_width, line.height()),
                     int(m_alignment | Qt::AlignTop), text + ellipsis);
    painter.setFont(saved);
}

} // namespace ko::client
