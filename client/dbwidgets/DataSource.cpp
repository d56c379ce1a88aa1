/*
 * Bridges a ClientDataSet's observer callbacks to DataSource signals. A private Observer, owned by
 * the source, is registered on the attached dataset. It forwards each callback as its specific
 * signal followed, except for state changes, by dataChange. Silence objects push a dataset onto a
 * process-wide list that every Observer checks first, so while one lives no source re-emits that
 * dataset's notifications; destruction of the dataset is still passed on.
 */
#include "client/dbwidgets/DataSource.h"

#include "client/data/ClientDataSet.h"

#include <algorithm>
#include <vector>

namespace ko::client {

namespace {

// Datasets being read behind the user's back; single user-interface thread.
std::vector<const ClientDataSet *> &silencedDataSets()
{
    // Holds one entry per live Silence; the same dataset appears several times when Silences nest,
    // and it stays silenced until the last of them is destroyed.
    static std::vector<const ClientDataSet *> sets;
    return sets;
}

} // namespace

DataSource::Silence::Silence(const ClientDataSet &dataSet)
    : m_dataSet(&dataSet)
{
    silencedDataSets().push_back(m_dataSet);
}

DataSource::Silence::~Silence()
{
    auto &sets = silencedDataSets();
    // Erases exactly one matching entry, the one this object's constructor pushed, so it is always
    // found.
    sets.erase(std::find(sets.begin(), sets.end(), m_dataSet));
}

bool DataSource::Silence::active(const ClientDataSet *dataSet)
{
    const auto &sets = silencedDataSets();
    return std::find(sets.begin(), sets.end(), dataSet) != sets.end();
}

/// Forwards the dataset's notifications to the signals, unless a Silence covers the dataset.
class DataSource::Observer : public DataSetObserver
{
public:
    explicit Observer(DataSource &source)
        : m_source(source)
    {}

    void dataSetChanged(ClientDataSet &dataSet) override
    {
        if (Silence::active(&dataSet))
            return;
        emit m_source.dataSetChanged();
        emit m_source.dataChange(nullptr);
    }
    void recordChanged(ClientDataSet &dataSet, Field *field) override
    {
        if (Silence::active(&dataSet))
            return;
        emit m_source.recordChanged(field);
        emit m_source.dataChange(field);
    }
    void stateChanged(ClientDataSet &dataSet) override
    {
        // State changes alone do not alter the values a control shows, so no dataChange follows.
        if (!Silence::active(&dataSet))
            emit m_source.stateChanged();
    }
    void scrolled(ClientDataSet &dataSet) override
    {
        if (Silence::active(&dataSet))
            return;
        emit m_source.scrolled();
        emit m_source.dataChange(nullptr);
    }
    void activeChanged(ClientDataSet &dataSet) override
    {
        if (Silence::active(&dataSet))
            return;
        emit m_source.activeChanged();
        emit m_source.dataChange(nullptr);
    }
    // Not checked against Silence: the source must drop its pointer whether or not the dataset is
    // being read quietly.
    void dataSetDestroyed(ClientDataSet &) override { m_source.dataSetGone(); }

private:
    DataSource &m_source;
};

DataSource::DataSource(QObject *parent)
    : QObject(parent)
    , m_observer(std::make_unique<Observer>(*this))
{
    // Queued connections and signal spies need the field pointer type by name.
    qRegisterMetaType<ko::client::Field *>("ko::client::Field*");
}

DataSource::DataSource(ClientDataSet *dataSet, QObject *parent)
    : DataSource(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->removeObserver(m_observer.get());
}

void DataSource::setDataSet(ClientDataSet *dataSet)
{
    // Setting the same dataset again emits nothing.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(m_observer.get());
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(m_observer.get());
    // Emitted after the observer has moved, so receivers already see the new dataset through
    // dataSet().
    emit dataSetReplaced();
    emit dataChange(nullptr);
}

bool DataSource::isActive() const
{
    return m_dataSet && m_dataSet->active();
}

DataSetState DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : DataSetState::Inactive;
}

void DataSource::dataSetGone()
{
    // The dataset forgets its observers itself; only our pointer must go.
    m_dataSet = nullptr;
    emit dataSetReplaced();
    emit dataChange(nullptr);
}

} // namespace ko::client
