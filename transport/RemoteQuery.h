#pragma once

#include "shared/sql/BufferedDataSet.h"
#include "transport/RemoteConnection.h"

#include <string>

namespace ko::transport {

/// A dataset on a generic provider of the server, for the SQL text routines on the client
/// side: an opened query holds all its rows; statements run through the same provider.
class RemoteQuery : public sql::BufferedDataSet
{
public:
    explicit RemoteQuery(RemoteConnection &connection, std::string provider = "pTmp")
        : m_connection(connection)
        , m_provider(std::move(provider))
    {}

    void open() override;
    std::int64_t execute() override;

private:
    RemoteConnection &m_connection;
    std::string m_provider;
};

} // namespace ko::transport
