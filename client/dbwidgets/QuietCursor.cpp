/*
 * Moves a dataset's cursor without notice. Construction silences the data sources, takes the
 * scroll handlers away and remembers the current row. The destructor goes back to that row and
 * then puts the handlers back.
 */
#include "client/dbwidgets/QuietCursor.h"

#include "client/data/ClientDataSet.h"

namespace ko::client {

QuietCursor::QuietCursor(ClientDataSet &dataSet)
    : m_dataSet(dataSet)
    , m_silence(dataSet)
    , m_beforeScroll(std::move(dataSet.events().beforeScroll))
    , m_afterScroll(std::move(dataSet.events().afterScroll))
    , m_home(dataSet.recNo())
{
    // Nulled explicitly, so moves inside the scope call no scroll handler.
    dataSet.events().beforeScroll = nullptr;
    dataSet.events().afterScroll = nullptr;
}

QuietCursor::~QuietCursor()
{
    try {
        // The way back also happens before the handlers return, so it stays unseen. A starting row
        // of 0 or less is not restored.
        if (m_home > 0 && m_dataSet.recNo() != m_home)
            m_dataSet.setRecNo(m_home);
    } catch (const Error &) {
        // The starting row was there a moment ago; nothing sensible is left to do here.
    }
    m_dataSet.events().beforeScroll = std::move(m_beforeScroll);
    m_dataSet.events().afterScroll = std::move(m_afterScroll);
}

bool QuietCursor::usable(const ClientDataSet &dataSet)
{
    return dataSet.active() && !dataSet.editing();
}

bool QuietCursor::moveTo(int recNo)
{
    if (recNo < 1)
        return false;
    m_dataSet.setRecNo(recNo);
    // False when the cursor did not land on recNo, for example when there are fewer rows.
    return m_dataSet.recNo() == recNo;
}

} // namespace ko::client
