/*
 * Sets a flag at the first viewport paint seen while the predicate, or else a non-empty grid
 * model, holds, and lets that paint go on unchanged. Paints before the constructor installs the
 * filter are not seen, and the flag never resets, so each timed change needs a fresh object made
 * beforehand.
 */
#include "bench/GridPainted.h"

#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridModel.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>

namespace ko::bench {

namespace {

constexpr int WaitLimitMs = 60000;

} // namespace

GridPainted::GridPainted(client::DbGrid &grid, std::function<bool()> shown)
    : m_grid(grid)
    , m_shown(std::move(shown))
{
    grid.viewport()->installEventFilter(this);
}

bool GridPainted::wait()
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitLimitMs);
    while (!m_painted && std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return m_painted;
}

bool GridPainted::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint
        && (m_shown ? m_shown() : m_grid.gridModel()->rowCount() > 0))
        m_painted = true;
    return QObject::eventFilter(watched, event);
}

} // namespace ko::bench
