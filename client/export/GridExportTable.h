#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ko::client {

class DbGrid;

/// What an export writes: the titles of a grid's visible columns and every row of its
/// dataset, each cell as the grid shows it and, for numeric fields, as a number.
struct TGridExportTable
{
    struct Cell
    {
        QString text;
        std::optional<double> number;
    };

    QStringList titles;
    QList<QList<Cell>> rows;

    /// Reads the grid's visible columns and all rows of its dataset (every packet). A copy of
    /// every row, for what needs them all at once; the export writers read through
    /// TGridExportRows instead.
    static TGridExportTable FromGrid(DbGrid &grid);
};

} // namespace ko::client
