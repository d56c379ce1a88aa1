#pragma once

#include "client/dbwidgets/DataSource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <unordered_map>

namespace ko::client {

class ClientDataSet;
class DbGridColumn;
class Field;

/// The rows a DbGrid shows: the rows of the data source's dataset received so far, read a block
/// at a time when they come into view (never all display texts at once). Further packets are
/// fetched through canFetchMore/fetchMore, i.e. when the view scrolls near the end.
class DbGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DbGridModel(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    void setColumns(const QList<DbGridColumn *> &columns);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    /// The dataset's current row as a model row; -1 when there is none.
    int currentRow() const;
    /// Takes in rows the dataset received by itself (a move past the last row fetches).
    void syncRowCount();
    /// Rows whose texts were read; for tests of the lazy reading.
    int cachedRowCount() const { return int(m_cache.size()); }

public slots:
    /// Everything may have changed: rows, fields, order.
    void reload();

private:
    ClientDataSet *dataSet() const;
    int availableRows() const;
    void resolveFields();
    const QStringList *rowTexts(int row) const;
    void readBlock(int row) const;
    QStringList currentRowTexts() const;
    void onRecordChanged();
    void onStateChanged();
    void onDataSetChanged();

    QPointer<DataSource> m_source;
    QList<QPointer<DbGridColumn>> m_columns;
    std::vector<Field *> m_fields; // per column; null where the field is missing
    int m_rows = 0;
    bool m_fetching = false;
    bool m_fetchFailed = false; // the last packet could not be read: no more asking
    mutable std::unordered_map<int, QStringList> m_cache;
    mutable QStringList m_current;
};

} // namespace ko::client
