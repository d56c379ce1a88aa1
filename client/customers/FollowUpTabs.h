#pragma once

#include <QString>

#include <vector>

namespace ko::client {

class ClientDataSet;
class DbGrid;

/// The five kinds of follow-up record under the customer list: for each tab its columns, its
/// query (the customer's id is appended) and its provider.
class TFollowUpTabs
{
public:
    struct Column
    {
        const char *field;
        const char *title;
        int width;
    };
    struct Tab
    {
        const char *caption;
        std::vector<Column> columns;
        const char *query;
        const char *provider;
        /// The table the tab's records live in.
        const char *table;
    };

    static const std::vector<Tab> &Tabs();

    /// Shows tab `index` for the customer `customerId` ("0" when there is none): the grid gets
    /// the tab's read-only columns and the dataset the tab's query and provider.
    static void Show(int index, const QString &customerId, DbGrid &grid, ClientDataSet &records);

    /// The current customer's id as text, "0" when the dataset has none.
    static QString CustomerId(ClientDataSet &customers);
};

} // namespace ko::client
