#pragma once

namespace ko::client {

/// Shows the hourglass cursor for its lifetime (also when an exception leaves the scope).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace ko::client
