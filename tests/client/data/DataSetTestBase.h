/*
 * Fixture for the dataset tests. On top of ServerFixture it adds regions 2 ("North") and 3
 * ("South") and makes m_kh, an unopened dataset on provider pKh. dataSet builds more datasets on
 * the same connection, each with packets of 2000 and the default number format "#,0.##".
 * addCustomer inserts a KH row, and serverValue reads one value from the server.
 */
#pragma once

#include "client/data/ClientDataSet.h"
#include "tests/support/ServerFixture.h"

#include <memory>
#include <string>

namespace ko::test {

/// A real server with a few regions and customers, and a client dataset on pKh.
class DataSetTestBase : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        exec("insert into DQ(ID,ParentCode,MC) values(2,1,'North')");
        exec("insert into DQ(ID,ParentCode,MC) values(3,1,'South')");
        m_kh = dataSet("pKh");
    }

    std::unique_ptr<client::ClientDataSet> dataSet(const std::string &provider,
                                                   const std::string &text = {})
    {
        auto ds = std::make_unique<client::ClientDataSet>("Kh");
        ds->setConnection(m_client.get());
        ds->setProviderName(provider);
        ds->setCommandText(text);
        ds->setPacketRecords(2000);
        ds->setDefaultNumberFormat("#,0.##");
        return ds;
    }

    void addCustomer(int id, const std::string &bh, const std::string &mc, int region = 2,
                     const std::string &more = {}, const std::string &moreValues = {})
    {
        // `more` is appended to the column list and `moreValues` to the values as they are, so
        // each must start with a comma, for example ",QCJE" and ",5".
        exec("insert into KH(ID,BH,MC,DQID" + more + ") values(" + std::to_string(id) + ",'" + bh
             + "','" + mc + "'," + std::to_string(region) + moreValues + ")");
    }

    /// One value as the server holds it now.
    Value serverValue(const std::string &text)
    {
        const auto rs = query(text);
        // With no rows, a null Value is returned.
        return rs.rows.empty() ? Value() : rs.rows[0][0];
    }

    std::unique_ptr<client::ClientDataSet> m_kh;
};

} // namespace ko::test
