#include "client/dbwidgets/DbGridFooter.h"

#include "client/data/ClientDataSet.h"
#include "client/data/DisplayFormat.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"

#include <QHeaderView>
#include <QPainter>

namespace ko::client {

namespace {

constexpr int CellPadding = 4;

QString formatSum(const Field &field, const Value &sum)
{
    // An empty sum still shows 0 in the column's format, as a total of nothing.
    const double v = sum.isNull() ? 0.0 : sum.toDouble();
    if (field.displayFormat().empty())
        return QString::fromStdString(Value(v).toText());
    return QString::fromStdString(DisplayFormat::formatFloat(field.displayFormat(), v));
}

} // namespace

DbGridFooter::DbGridFooter(DbGrid &grid)
    : QWidget(&grid)
    , m_grid(grid)
    , m_color(231, 239, 239) // the light grey-green of the list windows' footers
{
    setAutoFillBackground(false);
}

void DbGridFooter::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize DbGridFooter::sizeHint() const
{
    return {0, fontMetrics().height() + 2 * CellPadding};
}

QString DbGridFooter::columnText(int column) const
{
    const DbGridColumn *c = m_grid.column(column);
    if (c->footer() == DbGridColumn::Footer::Text)
        return c->footerText();
    const Field *f = c->footer() == DbGridColumn::Footer::Sum ? c->field() : nullptr;
    if (!f || !f->isNumeric())
        return {};
    try {
        return formatSum(*f, f->dataSet().sum(f->fieldName()));
    } catch (const Error &) {
        return {}; // the rows could not be fetched: no sum rather than a wrong one
    }
}

void DbGridFooter::recompute()
{
    m_texts.clear();
    // A sum fetches every row: not while nobody sees it.
    if (isHidden())
        return;
    for (int i = 0; i < m_grid.columnCount(); ++i)
        m_texts.append(columnText(i));
    update();
}

void DbGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    const QHeaderView *header = m_grid.horizontalHeader();
    for (int i = 0; i < m_texts.size(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QRect cell(header->sectionViewportPosition(i), 0, header->sectionSize(i), height());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(cell.right(), 0, cell.right(), height());
        const DbGridColumn *c = m_grid.column(i);
        const Qt::Alignment align = c->footer() == DbGridColumn::Footer::Sum
                                            ? Qt::AlignRight | Qt::AlignVCenter
                                            : Qt::AlignLeft | Qt::AlignVCenter;
        p.setPen(palette().color(QPalette::WindowText));
        const QRect inner = cell.adjusted(CellPadding, 0, -CellPadding, 0);
        // A cut text shows an ellipsis, so that a partial number is not taken for the sum.
        const Qt::TextElideMode mode = align & Qt::AlignRight ? Qt::ElideLeft : Qt::ElideRight;
        p.drawText(inner, int(align), fontMetrics().elidedText(m_texts[i], mode, inner.width()));
    }
}

} // namespace ko::client
