#pragma once

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "transport/RemoteConnection.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ko::client {

/// The client's one window onto the server: the connection `cn` and a client dataset for each
/// provider the screens use, with the client-wide fetch and display settings. Created once at
/// start-up; screens reach it through `Data()`.
class TData
{
public:
    static constexpr int PacketRecords = 2000;
    static constexpr const char *DefaultNumberFormat = "#,0.##";

    TData();
    ~TData();
    TData(const TData &) = delete;
    TData &operator=(const TData &) = delete;

    transport::RemoteConnection &cn() { return m_cn; }
    /// The report module's connection: declared for completeness, never opened.
    transport::RemoteConnection &CnBb() { return m_cnBb; }
    /// Both connections go when the main window closes.
    void disconnectAll();
    /// Throws ko::ConnectionError when the connection to the server is gone: for callers whose
    /// own failures are silent, so that a lost server is still said.
    void RequireConnection();

    /// A dataset of the module by name, without regard to case; throws ko::Error when unknown.
    ClientDataSet &dataSet(std::string_view name) const;
    ClientDataSet *findDataSet(std::string_view name) const;
    const std::vector<std::unique_ptr<ClientDataSet>> &dataSets() const { return m_dataSets; }

    /// The data source "s" + dataset name (or `sEditTable`, which points at no fixed dataset),
    /// without regard to case; throws ko::Error when unknown.
    DataSource &dataSource(std::string_view name) const;
    DataSource &sEditTable() const { return dataSource("sEditTable"); }

    ClientDataSet &Tmp() const { return dataSet("Tmp"); }
    ClientDataSet &Tmpf() const { return dataSet("Tmpf"); }
    ClientDataSet &Tmpl() const { return dataSet("Tmpl"); }
    ClientDataSet &Kh() const { return dataSet("Kh"); }
    ClientDataSet &Crm_DataSet() const { return dataSet("Crm_DataSet"); }
    ClientDataSet &ZC_Tree() const { return dataSet("ZC_Tree"); }

    /// The server's date as "YYYY-MM-DD".
    std::string GetServerDate();
    /// Chooses the account database; 0 when the server configured it.
    int ConnectAct(int dataBaseType, const std::string &accountNo);

    /// The temporary-query pool: the first closed pooled dataset, or a new one "TMP" + position
    /// bound like `Tmp`, fetching all rows of its query in one packet.
    ClientDataSet &GetTmpDataSet();
    const std::vector<std::unique_ptr<ClientDataSet>> &pool() const { return m_pool; }

    /// A dataset of a window's own, bound like the module's: this connection, the client's
    /// packet size and number format, and the reconcile dialog for refused rows.
    std::unique_ptr<ClientDataSet> NewDataSet(const std::string &name, const std::string &provider,
                                              const std::string &commandText = {});

private:
    transport::RemoteConnection m_cn;
    transport::RemoteConnection m_cnBb;
    std::vector<std::unique_ptr<ClientDataSet>> m_dataSets;
    std::vector<std::unique_ptr<ClientDataSet>> m_pool;
    // Declared after the datasets, so the sources stop observing before the datasets go.
    std::vector<std::unique_ptr<DataSource>> m_sources;
};

/// The data module of the running client; throws ko::Error before one exists.
TData &Data();

} // namespace ko::client
