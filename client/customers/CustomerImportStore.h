#pragma once

#include "client/customers/CustomerImportPlan.h"

namespace ko::client {

/// Reads what an import is checked against and stores a checked plan, through the data
/// module's connection.
class CustomerImportStore
{
public:
    /// The stored customers (number, short name), regions and discount levels (name) and
    /// contacts (customer, name).
    static CustomerImportStored Load();
    /// Makes the plan's new regions, then adds and updates its customers in one apply, which
    /// the server keeps whole or not at all, then adds their contacts in one apply. When any
    /// row is refused nothing of the plan stays (the customers' apply is taken back, the regions
    /// made are taken away again) and ko::Error carries the server's reasons; should taking
    /// back fail as well, the error says what stays.
    /// Taken by value: each customer's values are let go once the dataset holds them, so that a
    /// long file is not held twice while the apply runs.
    static void Apply(CustomerImportPlan plan);
};

} // namespace ko::client
