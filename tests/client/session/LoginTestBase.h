#pragma once

#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/session/NetCardInfo.h"
#include "tests/client/ClientHome.h"
#include "tests/support/ServerFixture.h"

#include <memory>

namespace ko::test {

/// A real server, a fresh client folder, and the client's data module and session object
/// connected to it with account set 001 chosen for the login.
class LoginTestBase : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_home = std::make_unique<ClientHome>();
        m_data = std::make_unique<client::TData>();
        m_global = std::make_unique<client::TGlobal>();
        m_data->cn().connect("127.0.0.1", m_server->port());
        client::NetCardInfo().CurrentAccountNo = "001";
    }
    void TearDown() override
    {
        m_global.reset();
        m_data.reset();
        m_home.reset();
        ServerFixture::TearDown();
    }

    std::unique_ptr<ClientHome> m_home;
    std::unique_ptr<client::TData> m_data;
    std::unique_ptr<client::TGlobal> m_global;
};

} // namespace ko::test
