/*
 * Binds one dataset, runs the condition dialog over it and makes the confirmed conditions the
 * dataset's record filter. SetDataSet must come before ShowFilter, which throws without a dataset;
 * binding saves the dataset's own record-filter handler and filtered flag, and binding another
 * dataset gives them back when a confirmed dialog had changed them. The conditions live in the
 * global FilterConditionStore under storeKey, so the same window and dataset get them back on the
 * next dialog. DataSetWatch drops the dataset pointer when the dataset is destroyed, so later
 * calls never reach it.
 */
#include "client/forms/TKingFilterDialog.h"

#include "client/data/ClientDataSet.h"
#include "client/data/DataSetObserver.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/forms/ConditionFilter.h"
#include "client/forms/FilterConditionStore.h"
#include "client/forms/TKingFilter.h"
#include "client/widgets/ModalForms.h"
#include "shared/Error.h"

#include <QWidget>

namespace ko::client {

// Observer that clears both its own pointer and the owner's when the dataset goes, so neither the
// destructor nor restoreDataSet touches a destroyed dataset.
class TKingFilterDialog::DataSetWatch : public DataSetObserver
{
public:
    DataSetWatch(TKingFilterDialog &owner, ClientDataSet &dataSet)
        : m_owner(owner)
        , m_dataSet(&dataSet)
    {
        dataSet.addObserver(this);
    }
    ~DataSetWatch() override
    {
        if (m_dataSet)
            m_dataSet->removeObserver(this);
    }
    DataSetWatch(const DataSetWatch &) = delete;
    DataSetWatch &operator=(const DataSetWatch &) = delete;

    // Clearing m_changed as well stops restoreDataSet from writing into the gone dataset.
    void dataSetDestroyed(ClientDataSet &) override
    {
        m_dataSet = nullptr;
        m_owner.m_dataSet = nullptr;
        m_owner.m_changed = false;
    }

private:
    TKingFilterDialog &m_owner;
    ClientDataSet *m_dataSet;
};

TKingFilterDialog::TKingFilterDialog(QWidget *owner)
    : m_owner(owner)
{}

// The dataset keeps the record test in force: it needs nothing of this object.
TKingFilterDialog::~TKingFilterDialog() = default;

bool TKingFilterDialog::Execute(QWidget &window, DbGrid &grid)
{
    TKingFilterDialog filter(&window);
    // A grid without a data source binds no dataset, so ShowFilter throws "未设置数据集!".
    filter.SetDataSet(grid.dataSource() ? grid.dataSource()->dataSet() : nullptr);
    filter.SetDBGridEH(&grid);
    return filter.ShowFilter();
}

void TKingFilterDialog::SetDataSet(ClientDataSet *dataSet)
{
    // Rebinding the same dataset must not save again: after a confirmed dialog its handler is the
    // condition filter, which would then be taken for its own.
    if (dataSet == m_dataSet)
        return;
    // The old dataset is restored while m_dataSet still points at it, and only then is its watch
    // dropped.
    restoreDataSet();
    m_watch.reset();
    m_dataSet = dataSet;
    m_changed = false;
    if (!m_dataSet)
        return;
    // Saved at bind time, before any dialog changes them, for restoreDataSet.
    m_savedHandler = m_dataSet->events().onFilterRecord;
    m_savedFiltered = m_dataSet->filtered();
    m_watch = std::make_unique<DataSetWatch>(*this, *m_dataSet);
}

/// Gives the bound dataset its own record filter and filtered flag back when a confirmed
/// dialog changed them.
void TKingFilterDialog::restoreDataSet()
{
    if (!m_dataSet || !m_changed)
        return;
    m_dataSet->events().onFilterRecord = m_savedHandler;
    m_changed = false;
    // Rows are tested anew by the handler given back.
    m_dataSet->setFiltered(false);
    m_dataSet->setFiltered(m_savedFiltered);
}

void TKingFilterDialog::SetDBGridEH(DbGrid *grid)
{
    m_grid = grid;
}

std::string TKingFilterDialog::storeKey() const
{
    QString window;
    // Example: an owner named "MainForm" and a dataset named "cdsItems" give "MainForm.cdsItems";
    // an unnamed owner uses its class name, and no owner gives ".cdsItems".
    if (m_owner)
        window = m_owner->objectName().isEmpty()
                         ? QString::fromLatin1(m_owner->metaObject()->className())
                         : m_owner->objectName();
    return window.toStdString() + "." + (m_dataSet ? m_dataSet->name() : std::string());
}

bool TKingFilterDialog::ShowFilter()
{
    if (!m_dataSet)
        throw Error("未设置数据集!");
    FilterConditionStore &store = FilterConditionStore::Global();
    const std::string key = storeKey();
    QWidget *parent = m_grid ? m_grid->window() : m_owner.data();
    // The form takes the grid's columns when there is a grid, and the dataset's visible fields
    // when there is none.
    TKingFilter form(m_grid.data(), *m_dataSet, parent);
    form.setWindowTitle(Title);
    form.setLines(store.conditions(key));
    if (!ExecModalForm(form))
        return false;
    m_conditions = form.lines();
    store.setConditions(key, m_conditions);
    // Set even with dfdOnlyBuildFilter, since the handler is replaced below in both cases.
    m_changed = true;
    const bool switchFiltering = !(Options & TKingFilterDialogOption::dfdOnlyBuildFilter);
    if (!m_conditions.empty()) {
        // The handler is built over the store's slot for this key.
        m_dataSet->events().onFilterRecord = ConditionFilter(store.slot(key));
        if (switchFiltering) {
            // Off and on again: every row is tested anew by the new conditions.
            m_dataSet->setFiltered(false);
            m_dataSet->setFiltered(true);
        }
    } else if (switchFiltering) {
        m_dataSet->setFiltered(false);
    }
    return true;
}

bool TKingFilterDialog::FilterRecord(ClientDataSet &dataSet) const
{
    // Reads the store anew on each call, under the key of the current owner and dataset.
    return ConditionFilter::Accepts(dataSet, FilterConditionStore::Global().conditions(storeKey()));
}

} // namespace ko::client
