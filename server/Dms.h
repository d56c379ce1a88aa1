#pragma once

#include "server/DataModule.h"

namespace ko::server {

/// The data service module of one client (`Ledgra.datas`): every provider of the system and
/// account databases, and the `Idatas` methods that choose the account database and report the
/// server's clock and tables.
class Dms final : public DataModule
{
public:
    Dms(const ServerPaths &paths, ServerLog &log, int busyTimeoutMs = DefaultBusyTimeoutMs);

protected:
    wire::CallResult call(const std::string &method, const std::vector<Value> &args) override;

private:
    int getAccounts();
    int connectAct(const std::vector<Value> &args, wire::CallResult &result);
    /// The account database on the database server that KoServer.ini names.
    int connectWithSettings();
    std::string getTableNames();
    int compactDatabase();
    int backupData();
};

} // namespace ko::server
