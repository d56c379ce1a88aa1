#include "client/customers/CustomerImportStore.h"

#include "client/customers/ImportDataSet.h"
#include "client/customers/ImportedCustomers.h"

#include <optional>

namespace ko::client {

namespace {

/// The import could not be taken back whole: what was stored stays, the regions made with it
/// included, and the message says so.
class KeptAfterFailure : public Error
{
public:
    using Error::Error;
};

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

// The contact's values are let go once the dataset holds them, as the customers' are.
void addContact(ImportDataSet &contacts, CustomerImportPlan::Customer &c, int customer)
{
    contacts->append();
    contacts->fieldByName("id").setValue(Value(std::int64_t(c.contactId)));
    contacts->fieldByName("CustId").setValue(Value(std::int64_t(customer)));
    contacts.setValues(c.contact);
    contacts->post();
    c.contact = {};
}

/// The contacts of the stored customers, in one apply of their own: another provider cannot
/// join the customers' apply.
void storeContacts(CustomerImportPlan &plan, ImportedCustomers &customers)
{
    ImportDataSet contacts("pCrm_LinkMan", "select * from Crm_LinkMan where 1=0");
    const QList<int> added = customers.addedIds();
    for (qsizetype i = 0; i < plan.additions.size(); ++i)
        if (plan.additions[i].contactId != 0)
            addContact(contacts, plan.additions[i], added[i]);
    for (auto &c : plan.updates)
        if (c.contactId != 0)
            addContact(contacts, c, c.id);
    contacts.applyAll("联系人");
}

/// What went wrong, without claiming that nothing was stored.
QString failureText(const std::exception &failure)
{
    if (const auto *refused = dynamic_cast<const ImportRefused *>(&failure))
        return refused->refusal();
    return QString::fromStdString(failure.what());
}

/// Stores the contacts; when they cannot be stored, takes the customers' apply back so that
/// nothing of the import stays.
void storeContactsOrUndo(CustomerImportPlan &plan, ImportedCustomers &customers)
{
    try {
        storeContacts(plan, customers);
    } catch (const std::exception &failure) {
        try {
            customers.undo();
        } catch (const std::exception &undoFailure) {
            throw KeptAfterFailure(
                    QString("%1\n撤销已保存的客户也失败了，这次导入的客户（及增加的地区）仍在"
                            "数据库中，请检查后再处理：\n%2")
                            .arg(failureText(failure), failureText(undoFailure))
                            .toStdString());
        }
        throw;
    }
}

QList<CustomerImportStored::Named> namedRows(const std::string &query)
{
    QList<CustomerImportStored::Named> named;
    ImportDataSet rows("pTmp", query);
    for (ClientDataSet::Scan scan(*rows); scan.next();)
        named << CustomerImportStored::Named{int(rows->field(0).value().toInt()),
                                             QString::fromStdString(rows->field(1).asString())};
    return named;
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
    stored.regions = namedRows("select ID, MC from DQ");
    stored.levels = namedRows("select ID, LevelName from VIPLevel");
    ImportDataSet contacts("pTmp", "select id, CustId, ContactName from Crm_LinkMan");
    for (ClientDataSet::Scan scan(*contacts); scan.next();)
        stored.contacts << CustomerImportStored::Contact{
                int(contacts->field(0).value().toInt()), int(contacts->field(1).value().toInt()),
                QString::fromStdString(contacts->field(2).asString())};
    return stored;
}

void CustomerImportStore::Apply(CustomerImportPlan plan)
{
    std::optional<ImportDataSet> regions;
    if (!plan.newRegions.isEmpty()) {
        regions.emplace("pDq", "select * from DQ where 1=0");
        addRegions(*regions, plan.newRegions);
        regions->applyAll("地区");
    }
    try {
        ImportedCustomers customers(plan);
        if (plan.contactCount() > 0)
            storeContactsOrUndo(plan, customers);
    } catch (const KeptAfterFailure &) {
        throw;
    } catch (...) {
        try {
            if (regions)
                removeRegions(*regions);
        } catch (const Error &) {
            // The server is gone as well: the import's own error is the one to report.
        }
        throw;
    }
}

} // namespace ko::client
