#pragma once

#include "client/dbwidgets/DataSource.h"

#include <QList>
#include <QPointer>
#include <QTableView>

namespace ko::client {

class DbGridColumn;
class DbGridFooter;
class DbGridModel;

/// A read-only grid over a data source's dataset: columns bound to field names, titles that act
/// as buttons and carry sort markers, an optional footer row of sums, whole-row selection that
/// follows the dataset's current row both ways, and rows read only when they come into view.
/// Without columns of its own it shows every visible field.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);
    ~DbGrid() override;

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    DbGridModel *gridModel() const { return m_model; }

    /// Appends a column; an empty title shows the field's display label, width 0 lets the
    /// grid choose.
    DbGridColumn *addColumn(const QString &fieldName, const QString &title = {}, int width = 0);
    void removeColumn(int index);
    /// Removes every column, after which the grid shows every visible field again.
    void clearColumns();
    int columnCount() const { return int(m_columns.size()); }
    DbGridColumn *column(int index) const { return m_columns.value(index); }
    const QList<DbGridColumn *> &columns() const { return m_columns; }
    /// The columns shown, in column order: what exports, printouts and searches work on.
    QList<DbGridColumn *> visibleColumns() const;
    /// The first column bound to that field (case-insensitive); null when none.
    DbGridColumn *findColumn(const QString &fieldName) const;

    bool footerVisible() const;
    void setFooterVisible(bool visible);
    DbGridFooter *footer() const { return m_footer; }

    /// Title clicks sort the dataset through ToggleGridSort.
    bool sortOnTitleClick() const { return m_sortOnTitleClick; }
    void setSortOnTitleClick(bool sort) { m_sortOnTitleClick = sort; }

    /// The width a column takes on screen: its given width scaled to the grid's font (the
    /// last column may be drawn wider, to fill the grid).
    int shownWidth(const DbGridColumn &column) const;

signals:
    void titleClicked(ko::client::DbGridColumn *column);
    /// A row was double-clicked (it is the dataset's current row by then).
    void recordDoubleClicked();

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    /// Widths follow the font: a new font lays the columns out again.
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onColumnChanged();
    void onTitleClicked(int section);
    void onSectionResized(int section, int oldSize, int newSize);
    void syncToDataSet();
    void refreshColumns();
    void applyLayout();
    void applySortIndicator();
    void fillWidth();
    int defaultWidth(const DbGridColumn &column) const;
    /// How much wider the grid's font is than the font the column widths were given for.
    double widthScale() const;
    void useDefaultColumns();
    DbGridColumn *makeColumn(const QString &fieldName);

    QPointer<DataSource> m_source;
    DbGridModel *m_model;
    DbGridFooter *m_footer;
    QList<DbGridColumn *> m_columns;
    bool m_defaultColumns = true;
    bool m_sortOnTitleClick = false;
    bool m_syncing = false;
    bool m_applyingLayout = false;
};

} // namespace ko::client
