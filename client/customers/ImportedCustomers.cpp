/*
 * Stores an import plan's customers through one ImportDataSet and keeps enough to take them back.
 * The constructor reads the rows to update, edits them in place while saving their old values in
 * m_previous, appends the new customers after them, and applies everything at once. The added rows
 * always follow the m_loaded stored rows, so addedIds finds them by position. undo restores the
 * saved values by record number, then deletes the added rows from the end, and applies again.
 */
#include "client/customers/ImportedCustomers.h"

namespace ko::client {

namespace {

// Above 500 customers to update, the whole KH table is read instead of listing their ids.
constexpr qsizetype MaxListedUpdates = 500;

std::string idList(const QList<CustomerImportPlan::Customer> &customers)
{
    std::string ids;
    for (const auto &c : customers)
        ids += (ids.empty() ? "" : ",") + std::to_string(c.id);
    return ids;
}

// Only the customers to update are read (all of them when they are many, rather than a query
// text of a hundred thousand numbers); new ones need no stored row.
std::string queryFor(const QList<CustomerImportPlan::Customer> &updates)
{
    if (updates.isEmpty())
        return "select * from KH where 1=0";
    if (updates.size() > MaxListedUpdates)
        return "select * from KH";
    return "select * from KH where ID in (" + idList(updates) + ")";
}

int idOf(const ClientDataSet &dataSet)
{
    return int(dataSet.fieldByName("ID").value().toInt());
}

} // namespace

ImportedCustomers::ImportedCustomers(CustomerImportPlan &plan)
    : m_customers("pKh", queryFor(plan.updates))
{
    update(plan.updates);
    add(plan.additions);
    m_customers.applyAll("客户");
}

void ImportedCustomers::update(QList<CustomerImportPlan::Customer> &updates)
{
    QHash<std::int64_t, int> rowOf;
    // Record numbers count from 1, so rowOf.value returning 0 means the id was not read back, i.e.
    // the customer is gone. For example, the third row read gets m_loaded 3 and rowOf[its id] = 3.
    for (m_customers->first(); !m_customers->eof(); m_customers->next())
        rowOf.insert(idOf(*m_customers), ++m_loaded);
    for (auto &c : updates) {
        const int at = rowOf.value(c.id);
        if (at == 0)
            throw Error(QString("第%1行要更新的客户已被删除，没有导入任何数据。")
                                .arg(c.line)
                                .toStdString());
        m_customers->setRecNo(at);
        Previous previous{at, c.id, {}};
        // Only the fields this customer's plan changes are remembered, and they are read before
        // the edit overwrites them.
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            previous.values.insert(it.key(),
                                   m_customers->fieldByName(it.key().toStdString()).value());
        m_customers->edit();
        m_customers.setValues(c.values);
        m_customers->post();
        c.values = {};
        m_previous << std::move(previous);
    }
}

void ImportedCustomers::add(QList<CustomerImportPlan::Customer> &additions)
{
    for (auto &c : additions) {
        m_customers->append();
        m_customers->fieldByName("ID").setValue(Value(std::int64_t(c.id)));
        m_customers.setValues(c.values);
        m_customers->post();
        c.values = {};
    }
    m_added = int(additions.size());
}

QList<int> ImportedCustomers::addedIds()
{
    // Rows are scanned in the order they came: the stored ones read, then the added ones.
    QList<int> ids;
    ids.reserve(m_added);
    int row = 0;
    for (ClientDataSet::Scan scan(*m_customers); scan.next();)
        if (++row > m_loaded)
            ids << idOf(*m_customers);
    // A count mismatch means the rows after the first m_loaded are not exactly the rows that were
    // appended.
    if (ids.size() != m_added)
        throw Error("导入的客户与保存的记录对不上。");
    return ids;
}

void ImportedCustomers::undo()
{
    for (const Previous &p : m_previous) {
        m_customers->setRecNo(p.recNo);
        if (idOf(*m_customers) != p.id)
            throw Error("找不到导入时更新的客户，无法恢复。");
        m_customers->edit();
        m_customers.setValues(p.values);
        m_customers->post();
    }
    const QList<int> added = addedIds();
    // Each added row is the dataset's last row at its turn, so last() is compared with added[i]
    // from the end backwards and each row is checked before it is deleted.
    for (int i = m_added - 1; i >= 0; --i) {
        m_customers->last();
        if (idOf(*m_customers) != added[i])
            throw Error("找不到导入时增加的客户，无法撤销。");
        m_customers->deleteRecord();
    }
    m_customers.applyAll("客户");
}

} // namespace ko::client
