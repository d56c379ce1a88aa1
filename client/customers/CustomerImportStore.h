#pragma once

#include "client/customers/CustomerImportPlan.h"

namespace ko::client {

/// Reads what an import is checked against and stores a checked plan, through the data
/// module's connection.
class CustomerImportStore
{
public:
    /// The stored customers (number, short name) and regions (name).
    static CustomerImportStored Load();
    /// Makes the plan's new regions, then adds and updates its customers in one apply, which
    /// the server keeps whole or not at all. When any row is refused nothing of the plan stays
    /// (the regions made are taken away again) and ko::Error carries the server's reasons.
    /// Taken by value: each customer's values are let go once the dataset holds them, so that a
    /// long file is not held twice while the apply runs.
    static void Apply(CustomerImportPlan plan);
};

} // namespace ko::client
