#pragma once

#include "client/customers/CustomerImportPlan.h"
#include "client/import/ImportTypes.h"

#include <QList>
#include <QStringList>

namespace ko::client {

/// Checks every row of a file against the customer fields, the stored customers and regions
/// and the rest of the file, before anything is stored: the plan says what would be added,
/// updated and skipped, and which rows are refused and why.
class CustomerImportCheck
{
public:
    /// For each column of the title row, the field it maps onto by itself (-1: none).
    static QList<int> AutoMapping(const QStringList &titles);

    /// `rows` starts with the title row; `mapping` gives each column's field index (-1 or
    /// missing: not imported). Throws ko::Error when the mapping cannot serve at all (the key
    /// field not mapped, a field mapped twice), ImportCancelled when `progress` stops it.
    static CustomerImportPlan Run(const ImportRows &rows, const QList<int> &mapping,
                                  const CustomerImportOptions &options,
                                  const CustomerImportStored &stored,
                                  const ImportProgress &progress = {});
};

} // namespace ko::client
