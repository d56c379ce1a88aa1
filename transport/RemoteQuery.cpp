/*
 * Runs the dataset's command text through one named provider. open fetches every row and passes
 * the column names and converted types to the buffered dataset. execute returns the affected row
 * count.
 */
#include "transport/RemoteQuery.h"

#include "protocol/WireConvert.h"

namespace ko::transport {

void RemoteQuery::open()
{
    close(); // the text stays
    ResultSet result = m_connection.fetchAll(m_provider, &commandText());
    std::vector<Field> fields;
    for (const wire::Column &c : result.columns)
        fields.push_back({c.name(), wire::fromWire(c.type())});
    setResult(std::move(fields), std::move(result.rows));
}

std::int64_t RemoteQuery::execute()
{
    close();
    return m_connection.execute(m_provider, commandText());
}

} // namespace ko::transport
