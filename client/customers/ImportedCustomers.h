#pragma once

#include "client/customers/CustomerImportPlan.h"
#include "client/customers/ImportDataSet.h"

#include <QHash>
#include <QList>

namespace ko::client {

/// The customers of a plan stored in one apply, remembered so that the apply can be taken back
/// when what goes with it (their contacts) cannot be stored.
class ImportedCustomers
{
public:
    /// Adds and updates the plan's customers in one apply that the server keeps whole or not at
    /// all; throws ko::Error with the server's reasons when it is refused. Each customer's
    /// values are let go once the dataset holds them, so that a long file is not held twice.
    explicit ImportedCustomers(CustomerImportPlan &plan);

    /// The IDs the added customers are stored under, as the apply gave their rows back, in the
    /// order of the plan's additions.
    QList<int> addedIds();
    /// Deletes the customers added and writes the previous values back to those updated, in
    /// one apply; throws ko::Error when the server refuses any of it.
    void undo();

private:
    void update(QList<CustomerImportPlan::Customer> &updates);
    void add(QList<CustomerImportPlan::Customer> &additions);

    /// An updated customer: where its row is and the values it had before.
    struct Previous
    {
        int recNo = 0;
        int id = 0;
        QHash<QString, Value> values;
    };

    ImportDataSet m_customers;
    /// The stored rows read first; the added rows follow them.
    int m_loaded = 0;
    int m_added = 0;
    QList<Previous> m_previous;
};

} // namespace ko::client
