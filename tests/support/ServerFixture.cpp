#include "tests/support/ServerFixture.h"

namespace ko::test {

void ServerFixture::SetUp()
{
    ServerProcess::initFolder(m_dir.path());
    m_server = std::make_unique<ServerProcess>(m_dir.path(), m_serverArgs);
    m_client = connectClient();
}

void ServerFixture::TearDown()
{
    m_client.reset();
    m_server.reset();
}

std::unique_ptr<transport::RemoteConnection> ServerFixture::connectClient(bool chooseAccount)
{
    auto c = std::make_unique<transport::RemoteConnection>();
    c->setTls(m_clientTls);
    c->connect("127.0.0.1", m_server->port());
    if (chooseAccount) {
        const Value v = c->invoke("ConnectAct",
                                  {Value(0), Value(""), Value("001"), Value(""), Value("")});
        EXPECT_EQ(v.toInt(), 0);
    }
    return c;
}

void ServerFixture::exec(const std::string &text)
{
    m_client->execute("pTmp", text);
}

transport::ResultSet ServerFixture::query(const std::string &text)
{
    return m_client->fetchAll("pTmp", &text);
}

} // namespace ko::test
