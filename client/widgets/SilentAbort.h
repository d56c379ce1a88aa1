#pragma once

#include "client/data/AbortOperation.h"

#include <utility>

namespace ko::client {

/// Ends the current operation after its message has been shown: whoever catches it shows
/// nothing more. It is the dataset's abort too, so a handler of either kind can end an
/// operation the same way. The slot boundary (runGuarded) and CatchSilentAbort swallow it.
using SilentAbort = AbortOperation;

/// Throws SilentAbort.
[[noreturn]] inline void Abort()
{
    throw SilentAbort();
}

/// Runs `operation`; false when it ended with a silent abort, true when it ran through.
template<typename Operation>
bool CatchSilentAbort(Operation &&operation)
{
    try {
        std::forward<Operation>(operation)();
        return true;
    } catch (const SilentAbort &) {
        return false;
    }
}

} // namespace ko::client
