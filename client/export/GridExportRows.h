#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ko::client {

class ClientDataSet;
class DbGrid;
class Field;

/// The rows an export or a printout writes, read from the grid's dataset as the writer asks for
/// them: the titles of the visible columns and every row, each cell as the grid shows it and,
/// for numeric fields, as a number. A writer so holds one row at a time instead of a copy of the
/// whole list; the dataset must stay as it is while the rows are in use.
class TGridExportRows
{
public:
    struct Cell
    {
        QString text;
        std::optional<double> number;
    };

    /// Takes the grid's visible columns and fetches every packet of its dataset.
    static TGridExportRows FromGrid(DbGrid &grid);

    const QStringList &titles() const { return m_titles; }
    int rowCount() const;
    /// Row `index` (0-based), read where it lies: the current row and its scroll events stay
    /// put.
    QList<Cell> row(int index) const;
    /// The texts of row `index`.
    QStringList rowTexts(int index) const;

private:
    QStringList m_titles;
    QList<const Field *> m_fields; // null where a column has no field: an empty cell
    ClientDataSet *m_dataSet = nullptr;
};

} // namespace ko::client
