#include "server/LogRelay.h"

#include <QMetaObject>

namespace ko::server {

std::shared_ptr<LogRelay> LogRelay::create(QObject *context, std::function<void()> deliver)
{
    return std::shared_ptr<LogRelay>(new LogRelay(context, std::move(deliver)));
}

LogRelay::LogRelay(QObject *context, std::function<void()> deliver)
    : m_context(context)
    , m_deliver(std::move(deliver))
{}

void LogRelay::notify()
{
    if (m_pending.exchange(true))
        return; // the call already queued will see this entry too
    std::lock_guard lock(m_mutex);
    if (m_context)
        // Qt drops the queued call if the context is destroyed first; the call keeps the relay.
        QMetaObject::invokeMethod(
                m_context, [self = shared_from_this()] { self->deliver(); }, Qt::QueuedConnection);
}

void LogRelay::detach()
{
    std::lock_guard lock(m_mutex);
    m_context = nullptr;
}

void LogRelay::deliver()
{
    // Cleared before the receiver reads the log, so an entry appended meanwhile queues a new call.
    m_pending = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_context)
            return;
    }
    m_deliver();
}

} // namespace ko::server
