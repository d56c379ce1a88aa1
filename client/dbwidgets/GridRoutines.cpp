/*
 * Helpers for grid columns. AddGridColumn appends a column with its title, width and read-only
 * flag. ToggleGridSort alternates the sort of the grid's dataset on a column's field, and updates
 * the title markers so that only that column shows one.
 */
#include "client/dbwidgets/GridRoutines.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"

namespace ko::client {

namespace {

void markOnly(DbGridColumn &sorted, DbGridColumn::SortMarker marker)
{
    // Clears the marker of every other column that shows one.
    for (DbGridColumn *c : sorted.grid().columns()) {
        if (c != &sorted && c->sortMarker() != DbGridColumn::SortMarker::None)
            c->setSortMarker(DbGridColumn::SortMarker::None);
    }
    sorted.setSortMarker(marker);
}

} // namespace

DbGridColumn *AddGridColumn(DbGrid &grid, const QString &fieldName, const QString &title, int width,
                            bool readOnly)
{
    DbGridColumn *c = grid.addColumn(fieldName, title, width);
    c->setReadOnly(readOnly);
    return c;
}

void ToggleGridSort(DbGridColumn *column)
{
    if (!column)
        return;
    DataSource *source = column->grid().dataSource();
    ClientDataSet *ds = source ? source->dataSet() : nullptr;
    // Nothing happens without an open dataset or a column bound to an existing field.
    if (!ds || !ds->active() || !column->field())
        return;
    const std::string field = column->fieldName().toStdString();
    // Setting either the index field names or the index name clears the other, so each
    // branch sorts once.
    if (ds->indexFieldNames().empty()) {
        // Example: the first click on "Name" sets the index field names to "Name" (ascending). The
        // second click finds them set and switches to index "iName" (descending). Because that
        // clears the field names, a third click is ascending again.
        ds->setIndexFieldNames(field);
        markOnly(*column, DbGridColumn::SortMarker::Ascending);
        return;
    }
    const std::string index = "i" + field;
    // The index is created on first use and then reused.
    if (!ds->hasIndex(index))
        ds->addIndex(index, field, true);
    ds->setIndexName(index);
    markOnly(*column, DbGridColumn::SortMarker::Descending);
}

} // namespace ko::client
