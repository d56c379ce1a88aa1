#pragma once

#include "client/data/DataSetObserver.h"
#include "client/data/DataSetTypes.h"

#include <QObject>

#include <memory>

namespace ko::client {

class ClientDataSet;
class Field;

/// Connects data-aware controls to a client dataset that may be absent or replaced at run time:
/// it observes the dataset and re-emits each notification as a Qt signal.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(ClientDataSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    ClientDataSet *dataSet() const { return m_dataSet; }
    /// Null detaches; the controls then show nothing and refuse input.
    void setDataSet(ClientDataSet *dataSet);
    /// A dataset is attached and open.
    bool isActive() const;
    DataSetState state() const;

    /// While one of these lives, no data source re-emits notifications of `dataSet`: the grid
    /// moves the cursor to read rows, which must not look like the user moving it.
    class Silence
    {
    public:
        explicit Silence(const ClientDataSet &dataSet);
        ~Silence();
        Silence(const Silence &) = delete;
        Silence &operator=(const Silence &) = delete;
        static bool active(const ClientDataSet *dataSet);

    private:
        const ClientDataSet *m_dataSet;
    };

signals:
    /// The source now points at another dataset (or at none).
    void dataSetReplaced();
    /// Rows were added, removed, re-sorted, filtered or reloaded.
    void dataSetChanged();
    /// A value of the current row changed; null: the whole row.
    void recordChanged(ko::client::Field *field);
    void stateChanged();
    /// The current row moved.
    void scrolled();
    /// Opened or closed.
    void activeChanged();
    /// Any of the above that changes what a control of the current row shows; `field` is
    /// null unless one value changed.
    void dataChange(ko::client::Field *field);

private:
    // The dataset's observer interface lives apart so that its member names do not clash with
    // the signals of the same names.
    class Observer;
    friend class Observer;
    void dataSetGone();

    ClientDataSet *m_dataSet = nullptr;
    std::unique_ptr<Observer> m_observer;
};

} // namespace ko::client
