#pragma once

#include "client/data/DataSetEvents.h"
#include "client/dbwidgets/DataSource.h"

namespace ko::client {

class ClientDataSet;

/// Lets a grid or a look-up list read rows other than the current one: it moves the cursor
/// with the dataset's scroll handlers put aside and every data source silenced, and goes back
/// to the starting row when it ends, so that neither the window's handlers nor the controls
/// see a move. Only for an open dataset that is not being edited (moving would post).
class QuietCursor
{
public:
    explicit QuietCursor(ClientDataSet &dataSet);
    ~QuietCursor();
    QuietCursor(const QuietCursor &) = delete;
    QuietCursor &operator=(const QuietCursor &) = delete;

    static bool usable(const ClientDataSet &dataSet);
    /// Makes the visible row `recNo` (1-based) current; false when there is none.
    bool moveTo(int recNo);

private:
    ClientDataSet &m_dataSet;
    DataSource::Silence m_silence;
    DataSetNotifyEvent m_beforeScroll;
    DataSetNotifyEvent m_afterScroll;
    int m_home;
};

} // namespace ko::client
