/*
 * Builds the client's data module: one client dataset per catalog entry, each with a data source
 * named "s" plus the dataset name, and a last source "sEditTable" bound to no dataset. All
 * datasets read through the shared connection `m_cn` with the client's packet size, number format
 * and reconcile dialog. The constructor registers the instance for `Data()`, and lookups by name
 * scan the vectors and throw when nothing matches. `GetTmpDataSet` lends pooled query datasets,
 * reusing any that has been closed.
 */
#include "client/session/Dm.h"

#include "client/session/DataModuleCatalog.h"
#include "client/session/DisplayRules.h"
#include "client/session/ReconcileDialog.h"
#include "shared/Error.h"
#include "shared/schema/SchemaCatalog.h"

namespace ko::client {

namespace {
// Set by the constructor and cleared only by the destructor of the same instance; a second TData
// would replace it.
TData *g_data = nullptr;
} // namespace

TData &Data()
{
    if (!g_data)
        throw Error("The data module has not been created");
    return *g_data;
}

TData::TData()
{
    for (const DataSetDef &def : dataModuleDataSets()) {
        // Each dataset sits behind a unique_ptr, so the pointer the data source takes below stays
        // valid as the vector grows.
        m_dataSets.push_back(NewDataSet(def.name, def.provider, def.commandText));
        auto source = std::make_unique<DataSource>(m_dataSets.back().get());
        source->setObjectName(QString::fromStdString("s" + std::string(def.name)));
        m_sources.push_back(std::move(source));
    }
    // The generic windows point this one at the dataset they work on.
    m_sources.push_back(std::make_unique<DataSource>());
    m_sources.back()->setObjectName("sEditTable");
    // Runs after every dataset exists, since the rules look datasets up by name and throw on an
    // unknown one; `Data()` is not yet usable here.
    applyDisplayRules(*this);
    g_data = this;
}

TData::~TData()
{
    if (g_data == this)
        g_data = nullptr;
    // Sources go first, then the pool, then the module's datasets; both connections are members
    // and are destroyed only after this body.
    m_sources.clear();
    m_pool.clear();
    m_dataSets.clear(); // datasets go before the connection they read through
}

std::unique_ptr<ClientDataSet> TData::NewDataSet(const std::string &name,
                                                 const std::string &provider,
                                                 const std::string &commandText)
{
    auto ds = std::make_unique<ClientDataSet>(name);
    ds->setConnection(&m_cn);
    ds->setProviderName(provider);
    ds->setCommandText(commandText);
    // The designs fetch 50, 10 or 5 rows at a time; the client asks for 2000 throughout.
    ds->setPacketRecords(PacketRecords);
    ds->setDefaultNumberFormat(DefaultNumberFormat);
    // Fields of a fixed provider exist from the start, so their display settings are made once;
    // the generic providers' fields come with each query.
    const schema::ProviderDef *def = schema::SchemaCatalog::instance().provider(provider);
    if (def && !def->generic)
        ds->createFields();
    ds->events().onReconcileError = [](ClientDataSet &dataSet, const ReconcileError &error) {
        // The dialog's answer is handed back to the dataset as the outcome of the refused row.
        return ReconcileDialog::ask(dataSet, error);
    };
    return ds;
}

void TData::disconnectAll()
{
    m_cn.disconnect();
    m_cnBb.disconnect();
}

ClientDataSet *TData::findDataSet(std::string_view name) const
{
    // Linear scan; the first matching name wins, and nullptr means none.
    for (const auto &ds : m_dataSets)
        if (schema::sameName(ds->name(), name))
            return ds.get();
    return nullptr;
}

ClientDataSet &TData::dataSet(std::string_view name) const
{
    ClientDataSet *ds = findDataSet(name);
    if (!ds)
        throw Error("The data module has no dataset '" + std::string(name) + "'");
    return *ds;
}

DataSource &TData::dataSource(std::string_view name) const
{
    // Matches on each source's object name, so "sKh" finds the source of dataset "Kh".
    for (const auto &source : m_sources)
        if (schema::sameName(source->objectName().toStdString(), name))
            return *source;
    throw Error("The data module has no data source '" + std::string(name) + "'");
}

std::string TData::GetServerDate()
{
    return m_cn.invoke("GetServerDate").toText();
}

void TData::RequireConnection()
{
    if (!m_cn.isConnected())
        throw ConnectionError("Not connected to the server");
}

int TData::ConnectAct(int dataBaseType, const std::string &accountNo)
{
    // The server takes five positional arguments: the database type, an empty text, the account
    // number and two more empty texts; the answer is narrowed to int.
    return int(m_cn.invoke("ConnectAct",
                           {Value(dataBaseType), Value(""), Value(accountNo), Value(""), Value("")})
                       .toInt());
}

ClientDataSet &TData::GetTmpDataSet()
{
    // A pooled dataset is free again once its user closes it; one left open stays lent.
    for (const auto &ds : m_pool)
        if (!ds->isOpen())
            return *ds;
    // Throws before anything is added when the module has no "Tmp" dataset.
    const ClientDataSet &pattern = Tmp();
    // Named by position, so the third new pooled dataset is "TMP2"; the pool never shrinks, so
    // names do not repeat.
    auto ds = std::make_unique<ClientDataSet>("TMP" + std::to_string(m_pool.size()));
    ds->setConnection(&m_cn);
    ds->setProviderName(pattern.providerName());
    ds->setPacketRecords(ClientDataSet::AllRecords);
    m_pool.push_back(std::move(ds));
    return *m_pool.back();
}

} // namespace ko::client
