#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ko::server {

/// Waits on a thread of its own for SIGINT or SIGTERM and then calls `onSignal` once, on that
/// thread. The signals must be blocked in every thread before any thread starts (main does so);
/// they are then delivered to no thread but this one.
class SignalWaiter
{
public:
    explicit SignalWaiter(std::function<void()> onSignal);
    /// Wakes the waiting thread without calling `onSignal` when no signal came, and joins it.
    ~SignalWaiter();
    SignalWaiter(const SignalWaiter &) = delete;
    SignalWaiter &operator=(const SignalWaiter &) = delete;

    /// Blocks SIGINT and SIGTERM in the calling thread (and the threads it starts later).
    static void blockSignals();

private:
    void wait();

    std::function<void()> m_onSignal;
    std::atomic<bool> m_closing{false};
    std::thread m_thread;
};

} // namespace ko::server
