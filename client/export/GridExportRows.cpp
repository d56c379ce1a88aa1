/*
 * Reads export rows lazily from a grid's dataset. FromGrid records the titles and field pointers
 * and fetches every packet; row later reads each field's display text and, for numeric types, its
 * value as a number.
 */
#include "client/export/GridExportRows.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"

namespace ko::client {

namespace {

bool isNumeric(const Field &field)
{
    switch (field.dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
    case FieldType::Float:
    case FieldType::Decimal:
        return true;
    default:
        return false;
    }
}

// A column without a field yields an empty cell; a null numeric field keeps its text but gets no
// number.
TGridExportRows::Cell cellOf(const Field *field)
{
    TGridExportRows::Cell cell;
    if (!field)
        return cell;
    cell.text = QString::fromStdString(field->displayText());
    if (isNumeric(*field) && !field->isNull())
        cell.number = field->value().toDouble();
    return cell;
}

} // namespace

TGridExportRows TGridExportRows::FromGrid(DbGrid &grid)
{
    TGridExportRows rows;
    const QList<DbGridColumn *> columns = grid.visibleColumns();
    for (DbGridColumn *column : columns)
        rows.m_titles << column->title();
    ClientDataSet *dataSet = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    // An unbound or closed dataset leaves only the titles, and rowCount then gives 0.
    if (!dataSet || !dataSet->isOpen())
        return rows;
    dataSet->fetchAll();
    rows.m_dataSet = dataSet;
    for (DbGridColumn *column : columns)
        rows.m_fields << column->field();
    return rows;
}

int TGridExportRows::rowCount() const
{
    return m_dataSet ? m_dataSet->loadedVisibleCount() : 0;
}

QList<TGridExportRows::Cell> TGridExportRows::row(int index) const
{
    // Peek takes the index plus one, so row 0 is passed as 1; the fields are read while peek
    // exists.
    ClientDataSet::Peek peek(*m_dataSet, index + 1);
    QList<Cell> cells;
    cells.reserve(m_fields.size());
    for (const Field *field : m_fields)
        cells << cellOf(field);
    return cells;
}

QStringList TGridExportRows::rowTexts(int index) const
{
    QStringList texts;
    for (const Cell &cell : row(index))
        texts << cell.text;
    return texts;
}

} // namespace ko::client
