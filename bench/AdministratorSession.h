#pragma once

#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "tests/support/TempDir.h"

namespace ko::bench {

/// A client logged in as the administrator on account set 001 of the server at `port`, with a
/// client folder of its own, as the window benchmarks need it.
class AdministratorSession
{
public:
    explicit AdministratorSession(int port);

    client::TData &data() { return m_data; }

private:
    /// Points the client at its own folder; runs before the data module reads its settings.
    static bool useFolder(const test::TempDir &home);

    test::TempDir m_home;
    bool m_homeUsed = useFolder(m_home);
    client::TData m_data;
    client::TGlobal m_global;
};

/// Makes Qt draw offscreen unless the caller chose a platform, as the window benchmarks run.
void preferOffscreen();

} // namespace ko::bench
