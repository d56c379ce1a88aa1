#pragma once

#include <concepts>
#include <functional>
#include <utility>

namespace ko::client {

/// Shows the error that ended a slot's work (the current exception) in an error box; a silent
/// abort shows nothing, its message having been shown already; any other error as
/// showErrorBox shows it.
void showSlotError() noexcept;

/// Runs the work of a Qt slot, event handler or model call, which no exception may leave:
/// Qt does not expect one, and one crossing it is undefined behaviour. The error is shown
/// here, at the boundary, and the work simply ends.
template<typename Work>
void runGuarded(Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        showSlotError();
    }
}

/// The same for work that answers a value: `fallback` when it failed.
template<typename Result, typename Work>
Result runGuarded(Work &&work, Result fallback) noexcept
{
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        showSlotError();
        return fallback;
    }
}

/// A slot that runs `slot` (a callable, or a member function with its object) guarded as
/// runGuarded does, for connections whose receiver is the project's own code.
/// Like a plain slot it takes as many of the signal's arguments as it can use.
template<typename Slot>
auto guarded(Slot slot)
{
    return [slot = std::move(slot)]<typename... Args>(
            Args && ...args) requires std::invocable<const Slot &, Args...>
    {
        runGuarded([&] { std::invoke(slot, std::forward<Args>(args)...); });
    };
}

template<typename Object, typename Member>
auto guarded(Object *object, Member member)
{
    return [ object, member ]<typename... Args>(
            Args && ...args) requires std::invocable<Member, Object *, Args...>
    {
        runGuarded([&] { std::invoke(member, object, std::forward<Args>(args)...); });
    };
}

} // namespace ko::client
