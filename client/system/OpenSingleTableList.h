#pragma once

#include <QString>

class QWidget;

namespace ko::client {

class ClientDataSet;

/// Opens the single-table list modally over `dataSet` with the columns and edit window of
/// `caption`, and frees it when it closes. `tableName` is the list's table, `queryTable` the
/// table of its query (the date filter is offered only when they differ). The date column is
/// taken for the callers' sake: no list of this client filters by it.
void OpenSingleTableList(QWidget *parent, ClientDataSet &dataSet, const QString &caption,
                         const QString &tableName, const QString &dateColumn,
                         const QString &queryTable);

} // namespace ko::client
