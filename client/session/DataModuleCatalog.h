#pragma once

#include <vector>

namespace ko::client {

/// One client dataset of the data module as designed: its name, the server provider it reads
/// and writes through, and the query text it sends instead of the provider's own (or none).
struct DataSetDef
{
    const char *name;
    const char *provider;
    const char *commandText;
};

/// Every dataset of the data module, in design order.
const std::vector<DataSetDef> &dataModuleDataSets();

} // namespace ko::client
