#pragma once

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "tests/support/ServerFixture.h"

#include <memory>
#include <string>

namespace ko::test {

/// A real server with a few customers, a client dataset on pKh and a data source over it.
class DbWidgetsTestBase : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_kh = dataSet("pKh");
        m_source = std::make_unique<client::DataSource>(m_kh.get());
    }

    void TearDown() override
    {
        m_source.reset();
        m_kh.reset();
        ServerFixture::TearDown();
    }

    std::unique_ptr<client::ClientDataSet> dataSet(const std::string &provider)
    {
        auto ds = std::make_unique<client::ClientDataSet>(provider.substr(1));
        ds->setConnection(m_client.get());
        ds->setProviderName(provider);
        ds->setPacketRecords(2000);
        ds->setDefaultNumberFormat("#,0.##");
        return ds;
    }

    /// Customers K1..Kn named C1..Cn with QCJE = id * 1000.5, all in one request.
    void addCustomers(int count)
    {
        for (int i = 1; i <= count; ++i) {
            const std::string id = std::to_string(i);
            exec("insert into KH(ID,BH,MC,QCJE,DQID) values(" + id + ",'K" + id + "','C" + id + "',"
                 + std::to_string(i * 1000.5) + ",1)");
        }
    }

    client::Field &field(const char *name) { return m_kh->fieldByName(name); }

    std::unique_ptr<client::ClientDataSet> m_kh;
    std::unique_ptr<client::DataSource> m_source;
};

} // namespace ko::test
