#pragma once

#include "client/data/DataSetEvents.h"
#include "client/forms/FilterCondition.h"

#include <QFlags>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ko::client {

class ClientDataSet;
class DbGrid;

enum class TKingFilterDialogOption {
    /// Keep the conditions, but never switch the dataset's filtering.
    dfdOnlyBuildFilter = 0x1,
};
using TKingFilterDialogOptions = QFlags<TKingFilterDialogOption>;

/// The condition filter of a grid's dataset: runs the dialog "万能过滤" and narrows the dataset
/// to the rows that satisfy the confirmed conditions. The conditions are kept per window and
/// dataset for the program run; the filter stays in force after this object is gone.
class TKingFilterDialog
{
public:
    /// `owner` is the window whose name, with the dataset's, keys the conditions.
    explicit TKingFilterDialog(QWidget *owner = nullptr);
    ~TKingFilterDialog();
    TKingFilterDialog(const TKingFilterDialog &) = delete;
    TKingFilterDialog &operator=(const TKingFilterDialog &) = delete;

    /// Opens the filter of `grid`'s dataset over `window` and applies what the user confirms;
    /// true when confirmed. Throws ko::Error "未设置数据集!" when the grid shows no dataset.
    static bool Execute(QWidget &window, DbGrid &grid);

    ClientDataSet *DataSet() const { return m_dataSet; }
    /// Remembers the dataset's record-filter handler and filtered flag; a dataset bound before
    /// gets its own back.
    void SetDataSet(ClientDataSet *dataSet);
    DbGrid *DBGridEH() const { return m_grid; }
    void SetDBGridEH(DbGrid *grid);

    QString Title = QStringLiteral("万能过滤");
    /// Kept for the windows that set it; the dialog offers the grid's columns.
    QString FilterFields;
    TKingFilterDialogOptions Options;

    /// Runs the dialog; true when it was confirmed. Throws ko::Error "未设置数据集!" when no
    /// dataset is bound.
    bool ShowFilter();
    /// The record test: whether the dataset's row satisfies the stored conditions.
    bool FilterRecord(ClientDataSet &dataSet) const;

    /// "窗口名.数据集名", the key of the conditions in the store.
    std::string storeKey() const;
    /// The conditions of the last confirmed dialog.
    const std::vector<FilterCondition> &conditions() const { return m_conditions; }

private:
    class DataSetWatch;
    void restoreDataSet();

    QPointer<QWidget> m_owner;
    QPointer<DbGrid> m_grid;
    ClientDataSet *m_dataSet = nullptr;
    std::unique_ptr<DataSetWatch> m_watch; // forgets the dataset when it is destroyed
    FilterRecordEvent m_savedHandler;
    bool m_savedFiltered = false;
    bool m_changed = false; // a confirmed dialog changed the dataset's handler or filtering
    std::vector<FilterCondition> m_conditions;
};

} // namespace ko::client

Q_DECLARE_OPERATORS_FOR_FLAGS(ko::client::TKingFilterDialogOptions)
