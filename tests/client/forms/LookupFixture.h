#pragma once

#include "client/session/Dm.h"
#include "client/widgets/MessageScript.h"
#include "tests/support/ServerFixture.h"

#include <memory>

namespace ko::test {

/// A real server with the template data, the client's data module connected to account set 001,
/// message boxes answered by a script, and the look-up handler cleared before and after each
/// test.
class LookupFixture : public ServerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<client::TData> m_data;
    std::unique_ptr<client::MessageScript> m_messages;
};

} // namespace ko::test
