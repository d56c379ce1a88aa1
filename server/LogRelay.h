#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace ko::server {

/// Carries "the log has changed" from the module threads to the thread of a Qt object. However
/// many entries arrive, at most one call waits in that thread's event queue at a time.
class LogRelay : public std::enable_shared_from_this<LogRelay>
{
public:
    /// `deliver` runs in `context`'s thread.
    static std::shared_ptr<LogRelay> create(QObject *context, std::function<void()> deliver);

    /// Safe from any thread.
    void notify();
    /// Stops delivering; call in the context's thread before the context is destroyed.
    void detach();

private:
    LogRelay(QObject *context, std::function<void()> deliver);
    void deliver();

    std::mutex m_mutex;
    QObject *m_context;
    std::function<void()> m_deliver;
    std::atomic<bool> m_pending{false};
};

} // namespace ko::server
