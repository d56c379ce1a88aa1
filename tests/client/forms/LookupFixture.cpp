/*
 * Each test gets a data module connected to the fixture's server with account set 001 opened. The
 * look-up handler's two dataset pointers are cleared on both ends of the test.
 */
#include "tests/client/forms/LookupFixture.h"

#include "client/forms/TProcAllButtonObj.h"

namespace ko::test {

namespace {

void clearHandler()
{
    auto &handler = client::TProcAllButtonObj::instance();
    handler.ListQueryDataSet = nullptr;
    handler.ResultDataSet = nullptr;
}

} // namespace

void LookupFixture::SetUp()
{
    ServerFixture::SetUp();
    m_data = std::make_unique<client::TData>();
    m_data->cn().connect("127.0.0.1", m_server->port());
    ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
    clearHandler();
    m_messages = std::make_unique<client::MessageScript>();
}

void LookupFixture::TearDown()
{
    // The handler outlives the test's datasets.
    clearHandler();
    // The script and data module are released before the server fixture tears down.
    m_messages.reset();
    m_data.reset();
    ServerFixture::TearDown();
}

} // namespace ko::test
