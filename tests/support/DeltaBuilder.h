#pragma once

#include "kodata.pb.h"
#include "shared/Value.h"

#include <map>
#include <string>
#include <vector>

namespace ko::test {

/// Builds the delta a client dataset would send: inserted, changed and deleted rows over the
/// columns of a fetched packet.
class DeltaBuilder
{
public:
    DeltaBuilder(std::string provider, std::vector<wire::Column> columns);

    DeltaBuilder &commandText(const std::string &text);
    DeltaBuilder &maxErrors(int n);
    DeltaBuilder &insert(const std::map<std::string, Value> &values);
    DeltaBuilder &modify(const std::vector<Value> &oldRow,
                         const std::map<std::string, Value> &changes);
    DeltaBuilder &remove(const std::vector<Value> &oldRow);

    const wire::Apply &apply() const { return m_apply; }
    int columnIndex(const std::string &name) const;

private:
    wire::Apply m_apply;
};

} // namespace ko::test
