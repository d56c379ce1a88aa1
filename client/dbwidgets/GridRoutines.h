#pragma once

#include <QString>

namespace ko::client {

class DbGrid;
class DbGridColumn;

/// Appends a column bound to `fieldName` with its title, width and read-only flag.
DbGridColumn *AddGridColumn(DbGrid &grid, const QString &fieldName, const QString &title, int width,
                            bool readOnly);

/// Sorts the grid's dataset by the column's field: ascending (index field names) while the
/// dataset has no index field names set, else descending through the index "i" + field name;
/// so clicks on a title alternate. The title shows the order; other titles lose their marker.
void ToggleGridSort(DbGridColumn *column);

} // namespace ko::client
