#pragma once

#include "server/DataModule.h"

namespace ko::server {

/// The report module (`Ledgra.DatasBb`): report providers that run the client's whole query
/// text, and `SetFilter`. It has no way to choose an account database of its own.
class DmsBb final : public DataModule
{
public:
    DmsBb(const ServerPaths &paths, ServerLog &log, int busyTimeoutMs = DefaultBusyTimeoutMs)
        : DataModule(schema::ModuleKind::DatasBb, paths, log, busyTimeoutMs)
    {}
};

} // namespace ko::server
