#pragma once

#include <QObject>

#include <functional>

namespace ko::client {
class DbGrid;
}

namespace ko::bench {

/// Notes the first paint of a grid once what it must show is there, so that a benchmark times
/// what the user sees rather than what the program has merely done.
class GridPainted : public QObject
{
public:
    /// `shown` tells whether the grid holds what is waited for; by default, any row.
    explicit GridPainted(client::DbGrid &grid, std::function<bool()> shown = {});
    /// Processes events until such a paint; false after a minute.
    bool wait();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    client::DbGrid &m_grid;
    std::function<bool()> m_shown;
    bool m_painted = false;
};

} // namespace ko::bench
