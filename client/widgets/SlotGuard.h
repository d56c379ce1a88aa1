#pragma once

#include <concepts>
#include <functional>
#include <utility>

namespace ko::client {

/// Shows the error that ended a slot's work (the current exception) in an error box; a silent
/// abort shows nothing, its message having been shown already.
void ShowSlotError() noexcept;

/// Runs the work of a Qt slot, event handler or model call, which no exception may leave:
/// Qt does not expect one, and one crossing it is undefined behaviour. The error is shown
/// here, at the boundary, and the work simply ends.
template<typename Work>
void RunGuarded(Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        ShowSlotError();
    }
}

/// The same for work that answers a value: `fallback` when it failed.
template<typename Result, typename Work>
Result RunGuarded(Work &&work, Result fallback) noexcept
{
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        ShowSlotError();
        return fallback;
    }
}

/// A slot that runs `slot` (a callable, or a member function with its object) guarded as
/// RunGuarded does, for connections whose receiver is the project's own code.
/// Like a plain slot it takes as many of the signal's arguments as it can use.
template<typename Slot>
auto Guarded(Slot slot)
{
    return [slot = std::move(slot)]<typename... Args>(
            Args && ...args) requires std::invocable<const Slot &, Args...>
    {
        RunGuarded([&] { std::invoke(slot, std::forward<Args>(args)...); });
    };
}

template<typename Object, typename Member>
auto Guarded(Object *object, Member member)
{
    return [ object, member ]<typename... Args>(
            Args && ...args) requires std::invocable<Member, Object *, Args...>
    {
        RunGuarded([&] { std::invoke(member, object, std::forward<Args>(args)...); });
    };
}

} // namespace ko::client
