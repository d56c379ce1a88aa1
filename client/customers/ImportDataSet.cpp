/*
 * Wraps a client dataset that only imports use, so that server refusals are gathered instead of
 * being answered row by row. The constructor creates the dataset through the shared data module,
 * fetches every record and installs a reconcile handler that keeps each message and skips the row.
 * applyAll turns whatever was collected into one ImportRefused.
 */
#include "client/customers/ImportDataSet.h"

#include "client/session/Dm.h"

namespace ko::client {

ImportRefused::ImportRefused(const QString &what, const QString &reasons)
    : Error(QString("服务器拒绝保存%1，没有导入任何数据：\n%2").arg(what, reasons).toStdString())
    , m_refusal(QString("服务器拒绝保存%1：\n%2").arg(what, reasons))
{}

ImportDataSet::ImportDataSet(const std::string &provider, const std::string &query)
    : m_dataSet(Data().NewDataSet("Import" + provider, provider, query))
{
    m_dataSet->setPacketRecords(ClientDataSet::AllRecords);
    m_dataSet->events().onReconcileError = [this](ClientDataSet &, const ReconcileError &e) {
        m_refusals << QString::fromStdString(e.message);
        return ReconcileAction::Skip;
    };
    m_dataSet->open();
}

void ImportDataSet::setValues(const QHash<QString, Value> &values) const
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_dataSet->fieldByName(it.key().toStdString()).setValue(it.value());
}

void ImportDataSet::applyAll(const QString &what)
{
    m_refusals.clear();
    // A zero result from applyUpdates means nothing was refused; m_refusals was cleared just
    // before, so only this apply's messages are reported.
    if (m_dataSet->applyUpdates(0) == 0)
        return;
    m_refusals.removeDuplicates();
    // At most the first ten distinct reasons go into the message, so a file with thousands of
    // refused rows still gives a readable error.
    throw ImportRefused(what, m_refusals.mid(0, 10).join('\n'));
}

} // namespace ko::client
