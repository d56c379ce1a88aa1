/*
 * Builds a full in-memory copy by walking every row of TGridExportRows, reserving room for
 * rowCount rows first.
 */
#include "client/export/GridExportTable.h"

#include "client/export/GridExportRows.h"

namespace ko::client {

TGridExportTable TGridExportTable::FromGrid(DbGrid &grid)
{
    const TGridExportRows source = TGridExportRows::FromGrid(grid);
    TGridExportTable table;
    table.titles = source.titles();
    table.rows.reserve(source.rowCount());
    for (int r = 0; r < source.rowCount(); ++r)
        table.rows << source.row(r);
    return table;
}

} // namespace ko::client
