#include "client/customers/CustomerImportStore.h"

#include "client/session/Dm.h"

#include <QHash>
#include <QStringList>

namespace ko::client {

namespace {

constexpr qsizetype MaxListedUpdates = 500;

/// A dataset of the import's own whose refused rows are collected instead of shown one by one:
/// the import reports them together.
class ImportDataSet
{
public:
    ImportDataSet(const std::string &provider, const std::string &query)
        : m_dataSet(Data().NewDataSet("Import" + provider, provider, query))
    {
        m_dataSet->setPacketRecords(ClientDataSet::AllRecords);
        m_dataSet->events().onReconcileError = [this](ClientDataSet &, const ReconcileError &e) {
            m_refusals << QString::fromStdString(e.message);
            return ReconcileAction::Skip;
        };
        m_dataSet->open();
    }

    ClientDataSet &operator*() const { return *m_dataSet; }
    ClientDataSet *operator->() const { return m_dataSet.get(); }

    /// Applies every change with no refusal allowed; throws with the server's reasons.
    void applyAll(const QString &what)
    {
        if (m_dataSet->applyUpdates(0) == 0)
            return;
        m_refusals.removeDuplicates();
        throw Error(QString("服务器拒绝保存%1，没有导入任何数据：\n%2")
                            .arg(what, m_refusals.mid(0, 10).join('\n'))
                            .toStdString());
    }

private:
    std::unique_ptr<ClientDataSet> m_dataSet;
    QStringList m_refusals;
};

void setValues(ClientDataSet &dataSet, const QHash<QString, Value> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        dataSet.fieldByName(it.key().toStdString()).setValue(it.value());
}

void addRegions(ImportDataSet &regions, const QList<CustomerImportPlan::Region> &planned)
{
    for (const auto &region : planned) {
        regions->append();
        regions->fieldByName("ID").setValue(Value(std::int64_t(region.id)));
        regions->fieldByName("MC").setValue(Value(region.name.toStdString()));
        regions->fieldByName("ParentCode").setValue(Value(std::int64_t(region.parent)));
        regions->fieldByName("ZT").setValue(Value(false));
        regions->post();
    }
}

// Takes the regions made for the import away again, so that a refused import leaves nothing.
void removeRegions(ImportDataSet &regions)
{
    for (regions->first(); !regions->isEmpty();)
        regions->deleteRecord();
    regions->applyUpdates(-1);
}

std::string idList(const QList<CustomerImportPlan::Customer> &customers)
{
    std::string ids;
    for (const auto &c : customers)
        ids += (ids.empty() ? "" : ",") + std::to_string(c.id);
    return ids;
}

void storeCustomers(CustomerImportPlan &plan)
{
    // Only the customers to update are read (all of them when they are many, rather than a
    // query text of a hundred thousand numbers); new ones need no stored row.
    ImportDataSet customers("pKh", plan.updates.isEmpty() ? "select * from KH where 1=0"
                                   : plan.updates.size() > MaxListedUpdates
                                           ? "select * from KH"
                                           : "select * from KH where ID in (" + idList(plan.updates)
                                                     + ")");
    QHash<std::int64_t, int> rowOf;
    int recNo = 0;
    for (customers->first(); !customers->eof(); customers->next())
        rowOf.insert(customers->fieldByName("ID").value().toInt(), ++recNo);
    for (auto &c : plan.updates) {
        const int at = rowOf.value(c.id);
        if (at == 0)
            throw Error(QString("第%1行要更新的客户已被删除，没有导入任何数据。")
                                .arg(c.line)
                                .toStdString());
        customers->setRecNo(at);
        customers->edit();
        setValues(*customers, c.values);
        customers->post();
        c.values = {};
    }
    for (auto &c : plan.additions) {
        customers->append();
        customers->fieldByName("ID").setValue(Value(std::int64_t(c.id)));
        setValues(*customers, c.values);
        customers->post();
        c.values = {};
    }
    customers.applyAll("客户");
}

} // namespace

CustomerImportStored CustomerImportStore::Load()
{
    CustomerImportStored stored;
    ImportDataSet customers("pTmp", "select ID, BH, MC from KH");
    for (ClientDataSet::Scan scan(*customers); scan.next();)
        stored.customers << CustomerImportStored::Customer{
                int(customers->field(0).value().toInt()),
                QString::fromStdString(customers->field(1).asString()),
                QString::fromStdString(customers->field(2).asString())};
    ImportDataSet regions("pTmp", "select ID, MC from DQ");
    for (ClientDataSet::Scan scan(*regions); scan.next();)
        stored.regions << CustomerImportStored::Region{
                int(regions->field(0).value().toInt()),
                QString::fromStdString(regions->field(1).asString())};
    return stored;
}

void CustomerImportStore::Apply(CustomerImportPlan plan)
{
    if (plan.newRegions.isEmpty()) {
        storeCustomers(plan);
        return;
    }
    ImportDataSet regions("pDq", "select * from DQ where 1=0");
    addRegions(regions, plan.newRegions);
    regions.applyAll("地区");
    try {
        storeCustomers(plan);
    } catch (...) {
        try {
            removeRegions(regions);
        } catch (const Error &) {
            // The server is gone as well: the customers' error is the one to report.
        }
        throw;
    }
}

} // namespace ko::client
