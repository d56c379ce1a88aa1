/*
 * Moves SIGINT and SIGTERM onto a dedicated thread that sits in sigwait. The destructor wakes that
 * thread with its own SIGTERM, and m_closing tells that wake apart from a real stop.
 */
#include "server/SignalWaiter.h"

#include <pthread.h>
#include <signal.h>

namespace ko::server {

namespace {

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

void SignalWaiter::blockSignals()
{
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

SignalWaiter::SignalWaiter(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal))
{
    // The signals are blocked before the thread starts, and the thread inherits this mask, so they
    // stay pending for its sigwait.
    blockSignals();
    m_thread = std::thread([this] { wait(); });
}

SignalWaiter::~SignalWaiter()
{
    m_closing = true;
    // A signal aimed at this thread stays pending for it alone, so sigwait returns.
    pthread_kill(m_thread.native_handle(), SIGTERM);
    m_thread.join();
}

void SignalWaiter::wait()
{
    const sigset_t signals = stopSignals();
    int received = 0;
    sigwait(&signals, &received);
    if (!m_closing)
        m_onSignal();
}

} // namespace ko::server
