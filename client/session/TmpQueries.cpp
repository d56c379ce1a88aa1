/*
 * Small query helpers over a dataset borrowed from the data module's temporary pool. Each routine
 * builds a PoolLease, so the dataset is closed both on return and when an exception leaves the
 * routine.
 */
#include "client/session/TmpQueries.h"

#include "client/session/Dm.h"

#include <sstream>
#include <vector>

namespace ko::client {

namespace {

/// Gives a pooled dataset back, however the routine ends.
struct PoolLease
{
    ClientDataSet &ds;
    ~PoolLease() { ds.close(); }
};

std::vector<std::string> splitNames(const std::string &names)
{
    std::vector<std::string> out;
    std::stringstream in(names);
    std::string name;
    // "a;b" gives two names; an empty text gives none, and a trailing ';' adds no empty name.
    while (std::getline(in, name, ';'))
        out.push_back(name);
    return out;
}

void ensureEditing(ClientDataSet &target)
{
    // Called before every field write, but edit() runs only when the target is neither inserting
    // nor editing, so an insert stays an insert.
    if (target.state() != DataSetState::Insert && target.state() != DataSetState::Edit)
        target.edit();
}

} // namespace

ClientDataSet &GetTmpDataSet()
{
    return Data().GetTmpDataSet();
}

bool ExecSql(const std::string &sql)
{
    PoolLease lease{GetTmpDataSet()};
    lease.ds.setCommandText(sql);
    try {
        lease.ds.execute();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool QueryHasRow(const std::string &sql)
{
    PoolLease lease{GetTmpDataSet()};
    lease.ds.setCommandText(sql);
    lease.ds.open();
    return !lease.ds.isEmpty();
}

bool LookupInto(const std::string &sql, ClientDataSet &target, const std::string &fieldNames,
                bool clear)
{
    PoolLease lease{GetTmpDataSet()};
    lease.ds.setCommandText(sql);
    lease.ds.open();
    const std::vector<std::string> names = splitNames(fieldNames);
    if (!lease.ds.isEmpty()) {
        // Columns map to names by position, and the loop stops at the shorter of the two: extra
        // names keep their values and extra columns are dropped.
        for (std::size_t i = 0; i < names.size() && int(i) < lease.ds.fieldCount(); ++i) {
            ensureEditing(target);
            target.fieldByName(names[i]).setValue(lease.ds.field(int(i)).value());
        }
        return true;
    }
    if (clear) {
        for (const std::string &name : names) {
            ensureEditing(target);
            Field &f = target.fieldByName(name);
            // Fields that are neither numeric nor text, such as dates, keep their values.
            if (f.isNumeric())
                f.setValue(Value(0));
            else if (isTextType(f.dataType()))
                f.setValue(Value(""));
        }
    }
    return false;
}

Value GetSqlValue(const std::string &sql)
{
    PoolLease lease{GetTmpDataSet()};
    lease.ds.setCommandText(sql);
    lease.ds.open();
    // A statement that returns no columns yields Null.
    if (lease.ds.fieldCount() == 0)
        return {};
    const Field &first = lease.ds.field(0);
    if (!lease.ds.isEmpty())
        return first.value();
    if (isTextType(first.dataType()))
        return Value("");
    // A yes/no column with no row gives 0, like a numeric one.
    if (first.isNumeric() || first.dataType() == FieldType::Boolean)
        return Value(0);
    return {};
}

} // namespace ko::client
