/*
 * Holds one grid column's settings and turns each setter call into a changed signal, which the
 * grid answers with a model reset and a new layout. Field and title are looked up through the
 * grid's data source every time they are asked for, so they follow a dataset that reopens or is
 * replaced.
 */
#include "client/dbwidgets/DbGridColumn.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"

namespace ko::client {

DbGridColumn::DbGridColumn(DbGrid &grid, const QString &fieldName)
    : QObject(&grid)
    , m_grid(grid)
    , m_fieldName(fieldName)
{}

int DbGridColumn::index() const
{
    // Searches the grid's list for this column, giving -1 once it has been taken out.
    return m_grid.columns().indexOf(const_cast<DbGridColumn *>(this));
}

Field *DbGridColumn::field() const
{
    const DataSource *source = m_grid.dataSource();
    // Null while the source is missing or closed or the name is empty; otherwise the dataset's
    // lookup decides.
    if (!source || !source->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return source->dataSet()->findField(m_fieldName.toStdString());
}

void DbGridColumn::setFieldName(const QString &name)
{
    m_fieldName = name;
    emit changed();
}

QString DbGridColumn::title() const
{
    if (!m_title.isEmpty())
        return m_title;
    // A dataset that could not open has no fields: the title stays the one last shown.
    if (const Field *f = field())
        m_lastLabel = QString::fromStdString(f->displayLabel());
    return m_lastLabel.isEmpty() ? m_fieldName : m_lastLabel;
}

void DbGridColumn::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void DbGridColumn::setWidth(int width)
{
    // Negative widths are stored as 0, which lets the grid choose.
    m_width = std::max(0, width);
    emit changed();
}

void DbGridColumn::setVisible(bool visible)
{
    m_visible = visible;
    emit changed();
}

void DbGridColumn::setSortMarker(SortMarker marker)
{
    m_sortMarker = marker;
    emit changed();
}

void DbGridColumn::setFooterSum()
{
    m_footer = Footer::Sum;
    m_footerText.clear();
    emit changed();
}

void DbGridColumn::setFooterText(const QString &text)
{
    m_footer = Footer::Text;
    m_footerText = text;
    emit changed();
}

void DbGridColumn::clearFooter()
{
    m_footer = Footer::None;
    m_footerText.clear();
    emit changed();
}

} // namespace ko::client
