#pragma once

#include "shared/Error.h"

namespace ko::client {

/// Thrown by a handler (beforePost, beforeDelete …) to stop an operation without a message:
/// callers catch it and show nothing.
class AbortOperation : public Error
{
public:
    AbortOperation()
        : Error("Operation aborted")
    {}
};

} // namespace ko::client
