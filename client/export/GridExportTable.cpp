#include "client/export/GridExportTable.h"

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

TGridExportTable::Cell cellOf(const Field *field)
{
    TGridExportTable::Cell cell;
    if (!field)
        return cell;
    cell.text = QString::fromStdString(field->displayText());
    if (isNumeric(*field) && !field->isNull())
        cell.number = field->value().toDouble();
    return cell;
}

} // namespace

TGridExportTable TGridExportTable::FromGrid(DbGrid &grid)
{
    TGridExportTable table;
    QList<DbGridColumn *> columns;
    for (DbGridColumn *column : grid.columns())
        if (column->isVisible())
            columns << column;
    for (DbGridColumn *column : columns)
        table.titles << column->title();
    ClientDataSet *dataSet = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    if (!dataSet || !dataSet->isOpen())
        return table;
    dataSet->fetchAll();
    // Peek reads each row where it lies: the current row and its scroll events stay put.
    for (int recNo = 1; recNo <= dataSet->loadedVisibleCount(); ++recNo) {
        ClientDataSet::Peek peek(*dataSet, recNo);
        QList<Cell> row;
        for (DbGridColumn *column : columns)
            row << cellOf(column->field());
        table.rows << row;
    }
    return table;
}

} // namespace ko::client
