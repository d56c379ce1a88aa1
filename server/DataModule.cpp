/*
 * Serves one client's requests. handle passes each request to its method through dispatch, turns
 * any exception into an error response, and then rolls back both connections. resolve picks the
 * provider, its connection (the system or the account database) and the SQL to run, and it wraps a
 * fetch in the query's SetFilter filter. fetch opens a cursor kept in m_cursors under a growing
 * id, and readPacket hands out its rows packet by packet. Between requests, prepareAhead has
 * readAhead encode the next packet of the cursor served last, so that packet is ready before it is
 * asked for.
 */
#include "server/DataModule.h"

#include "db/SqliteEngine.h"
#include "jet/QuotedName.h"
#include "protocol/RowCodec.h"
#include "protocol/WireConvert.h"
#include "server/AccountFileRegistry.h"
#include "server/ColumnRoles.h"
#include "server/DeltaApplier.h"
#include "shared/Error.h"

#include <algorithm>
#include <filesystem>

namespace ko::server {

namespace {

// Converts each wire value, keeping their order.
std::vector<Value> valuesOf(const google::protobuf::RepeatedPtrField<wire::Value> &values)
{
    std::vector<Value> out;
    out.reserve(std::size_t(values.size()));
    for (const auto &v : values)
        out.push_back(wire::fromWire(v));
    return out;
}

// Each call opens a new connection with the Sqlite dialect and the given busy timeout.
std::unique_ptr<db::Database> openFile(const std::string &path, const schema::SchemaCatalog &schema,
                                       int busyTimeoutMs)
{
    db::SqliteOptions options;
    options.path = path;
    options.busyTimeoutMs = busyTimeoutMs;
    return std::make_unique<db::Database>(std::make_unique<db::SqliteEngine>(options),
                                          jet::Dialect::Sqlite, schema);
}

} // namespace

DataModule::DataModule(schema::ModuleKind kind, const ServerPaths &paths, ServerLog &log,
                       int busyTimeoutMs)
    : m_kind(kind)
    , m_busyTimeoutMs(busyTimeoutMs)
    , m_paths(paths)
    , m_log(log)
    , m_schema(schema::SchemaCatalog::instance())
{
    // Without the system database the connection stays unconfigured; requests on it fail.
    if (std::filesystem::exists(paths.systemDatabase()))
        m_conAccounts = openFile(paths.systemDatabase(), m_schema, m_busyTimeoutMs);
}

DataModule::~DataModule()
{
    m_cursors.clear(); // cursors go before the connections they read from
    // An empty path means no file was chosen or the account database is on a server, and there is
    // nothing to detach.
    if (!m_accountPath.empty())
        AccountFileRegistry::instance().detach(m_accountPath, this);
}

// Throws instead of returning null, so callers may use the pointer as it is.
db::Database *DataModule::systemDatabase()
{
    if (!m_conAccounts)
        throw Error("The system database " + m_paths.systemDatabase() + " does not exist");
    return m_conAccounts.get();
}

db::Database &DataModule::accountDatabase()
{
    if (!m_cn && m_kind == schema::ModuleKind::DatasBb)
        throw Error("The report module has no account database of its own");
    if (!m_cn)
        throw Error("No account database has been chosen: call ConnectAct first");
    // Checked on every access, so a request that starts while another module compacts the same
    // file fails instead of reading it.
    if (AccountFileRegistry::instance().isCompactedByOther(m_accountPath, this))
        throw Error("The account database is being compacted: try again in a moment");
    return *m_cn;
}

// Only the cursors reading from the account connection are dropped; cursors on the system database
// stay. Once the connection is closed, chooseAccountFile or chooseAccountServer may replace it,
// because they refuse only an open one.
void DataModule::closeAccountConnection()
{
    for (auto it = m_cursors.begin(); it != m_cursors.end();)
        it = it->second.db == m_cn.get() ? m_cursors.erase(it) : std::next(it);
    if (m_cn)
        m_cn->close();
}

bool DataModule::chooseAccountFile(const std::string &path)
{
    if (m_cn && m_cn->isOpen())
        return false;
    auto &registry = AccountFileRegistry::instance();
    if (!m_accountPath.empty())
        registry.detach(m_accountPath, this);
    // Detaching from the old path before attaching to the new one keeps this module listed under
    // one file at a time.
    registry.attach(path, this);
    m_cn = openFile(path, m_schema, m_busyTimeoutMs);
    // The lambda captures this, and m_cn is owned by the module, so the hook never outlives it;
    // every statement on the account connection goes through the log's admitStatement.
    m_cn->setStatementHook(
            [this](const std::string &statement) { return m_log.admitStatement(statement); });
    m_accountPath = path;
    return true;
}

bool DataModule::chooseAccountServer(std::unique_ptr<db::Database> database)
{
    if (m_cn && m_cn->isOpen())
        return false;
    if (!m_accountPath.empty())
        AccountFileRegistry::instance().detach(m_accountPath, this);
    // m_accountPath is cleared here, so the destructor and accountDatabase's compaction check see
    // no file for this connection.
    m_accountPath.clear(); // no file of this server to compact
    m_cn = std::move(database);
    m_cn->setStatementHook(
            [this](const std::string &statement) { return m_log.admitStatement(statement); });
    return true;
}

// dspAccounts is the one exception; every other name drops its first character, so "dspOrders"
// gives "spOrders", and a one-character name is kept whole.
std::string DataModule::queryName(const schema::ProviderDef &provider)
{
    if (schema::sameName(provider.name, "dspAccounts"))
        return "adsAccounts";
    return provider.name.size() > 1 ? provider.name.substr(1) : provider.name;
}

const schema::ProviderDef &DataModule::findProvider(const std::string &name) const
{
    const schema::ProviderDef *p = m_schema.provider(name);
    // A provider of another module kind is refused just like an unknown one.
    if (!p || p->module != m_kind)
        throw Error("Provider '" + name + "' is not exported by this module");
    return *p;
}

DataModule::Resolved DataModule::resolve(const std::string &providerName, bool hasCommandText,
                                         const std::string &text, bool applyFilter)
{
    Resolved r;
    r.provider = &findProvider(providerName);
    r.db = r.provider->database == schema::DatabaseKind::System ? systemDatabase()
                                                                : &accountDatabase();
    // Absent text and text of only whitespace both count as no text, so the provider's own query
    // runs.
    const bool ownText = !hasCommandText || text.find_first_not_of(" \t\r\n") == std::string::npos;
    // Generic providers and providers without SQL cannot run on their own and need the client's
    // text.
    if (ownText && (r.provider->generic || r.provider->sql.empty()))
        throw Error("Provider '" + r.provider->name
                    + "' has no query of its own: send a query text");
    r.sql = ownText ? r.provider->sql : text;
    // The provider's table is the target only while its own query runs. For the client's text, the
    // first table of the translated statement is used, and a translation failure leaves the target
    // empty.
    if (ownText && !r.provider->table.empty()) {
        r.targetTable = r.provider->table;
    } else {
        try {
            r.targetTable = r.db->translate(r.sql).firstTable;
        } catch (const std::exception &) {
            // The request itself reports what is wrong with the text, once it has been logged.
        }
    }
    if (applyFilter) {
        auto f = m_filters.find(schema::lowerName(queryName(*r.provider)));
        if (f != m_filters.end() && !f->second.empty())
            r.sql = "select * from (" + r.sql + ") as filtered where " + f->second;
    }
    return r;
}

void DataModule::providerNames(wire::ProviderNameList &out) const
{
    for (const auto *p : m_schema.providersOf(m_kind))
        out.add_names(p->name);
}

void DataModule::fetch(const wire::Fetch &request, wire::Packet &out)
{
    // A nonzero id continues an open cursor; zero opens a new one from the provider.
    if (request.cursor() != 0) {
        auto it = m_cursors.find(request.cursor());
        if (it == m_cursors.end())
            throw Error("Cursor " + std::to_string(request.cursor()) + " is not open");
        try {
            readPacket(it->first, it->second, request.packet_size(), out);
        } catch (...) {
            m_cursors.erase(it); // a cursor that failed has nothing more to give
            throw;
        }
        // A cursor with nothing left is dropped at once, so the client never has to close it.
        if (!out.more())
            m_cursors.erase(it);
        return;
    }
    const Resolved r
            = resolve(request.provider(), request.has_command_text(), request.command_text(), true);
    OpenCursor open;
    open.db = r.db;
    open.cursor = r.db->query(r.sql, valuesOf(request.params()));
    if (!open.cursor)
        throw Error("The query text returns no rows");
    ColumnRoles roles(m_schema, *r.provider, r.targetTable);
    // Types and sizes the engine could not tell are filled in from the schema, through the
    // reference, before any column is described.
    for (db::ColumnInfo &c : open.cursor->editableColumns()) {
        const ColumnRole role = roles.roleOf(c.name, c.originTable);
        if (c.type == FieldType::Unknown && role.def)
            c.type = role.def->type; // computed columns take the provider's declared type
        if (c.size == 0 && role.def)
            c.size = role.def->size;
    }
    // Ids only grow and the map is ordered by id, so begin() is the oldest cursor.
    if (m_cursors.size() >= MaxOpenCursors)
        m_cursors.erase(m_cursors.begin()); // the oldest cursor gives way
    const std::uint64_t id = m_nextCursor++;
    // The cursor is stored before its first packet is read, so readPacket works on the entry that
    // later requests find.
    auto &stored = m_cursors.emplace(id, std::move(open)).first->second;
    // If the first packet or the column description fails, the new cursor is erased, so no
    // half-opened cursor stays in the map.
    try {
        readPacket(id, stored, request.packet_size(), out);
        describeColumns(r, *stored.cursor, out);
    } catch (...) {
        m_cursors.erase(id);
        throw;
    }
    if (!out.more())
        m_cursors.erase(id);
}

namespace {

/// Encodes cells straight from the database's buffers into a packet, and ends the packet at
/// its byte limit: a packet asked to hold every row (or rows of large texts) stops there, the
/// rest follows in further packets, and no request holds more memory.
class PacketSink final : public db::CellSink
{
public:
    PacketSink(std::string &out, std::size_t limit)
        : m_out(out)
        , m_limit(limit)
    {}
    void null() override { wire::RowCodec::appendNull(m_out); }
    void boolean(bool v) override { wire::RowCodec::appendBool(m_out, v); }
    void integer(std::int64_t v) override { wire::RowCodec::appendInt(m_out, v); }
    void real(double v) override { wire::RowCodec::appendFloat(m_out, v); }
    void text(std::string_view v) override { wire::RowCodec::appendText(m_out, v); }
    void dateTime(std::string_view v) override { wire::RowCodec::appendDateTime(m_out, v); }
    // Blobs stay on the server until the client reads one.
    void blob(std::string_view) override { wire::RowCodec::appendPendingBlob(m_out); }
    // Called after each row. The row that crosses the limit is already appended, so the packet
    // ends on a whole row, possibly a little past the limit.
    bool rowDone() override
    {
        ++rows;
        return m_out.size() < m_limit;
    }

    int rows = 0;

private:
    std::string &m_out;
    std::size_t m_limit;
};

} // namespace

int DataModule::readEncoded(OpenCursor &open, int count, std::string &out)
{
    // Returns 0 rows without touching the cursor when it is exhausted or the buffer already holds
    // a full packet.
    if (!open.more || out.size() >= MaxPacketBytes)
        return 0;
    // Packets of a cursor are alike: room for one more than the last saves growing the buffer
    // (and copying it) several times over.
    const std::size_t start = out.size();
    // For example, a last packet of 80000 bytes reserves 90000 more. The first packet has
    // lastBytes 0 and reserves nothing extra, and the cap keeps a reservation within
    // MaxPacketBytes.
    out.reserve(start + std::min(open.lastBytes + open.lastBytes / 8, MaxPacketBytes));
    PacketSink sink(out, MaxPacketBytes);
    // fetchInto's result says whether the database still has rows; it becomes the cursor's more
    // flag.
    open.more = open.cursor->fetchInto(count, sink);
    open.lastBytes = out.size() - start;
    return sink.rows;
}

void DataModule::readPacket(std::uint64_t id, OpenCursor &open, int packetSize, wire::Packet &out)
{
    // A failure recorded by readAhead is raised here, on the request for those rows; fetch then
    // erases the cursor.
    if (!open.failure.empty())
        throw SqlError(open.failure);
    // Rows read ahead form the start of this packet, and the read-ahead buffer is emptied for
    // reuse.
    std::string encoded = std::move(open.ahead);
    int count = open.aheadRows;
    open.ahead.clear();
    open.aheadRows = 0;
    // For example, with 100 rows read ahead and a packet size of 30, all 100 are decoded, the
    // first 30 are re-encoded into this packet, and the other 70 go back to ahead with aheadRows
    // 70.
    if (packetSize > 0 && count > packetSize) {
        // A smaller packet than the one read ahead: the rest waits for the next request.
        const int columns = int(open.cursor->columns().size());
        auto rows = wire::RowCodec::decode(encoded, count, columns);
        encoded.clear();
        for (int i = 0; i < count; ++i) {
            std::string &target = i < packetSize ? encoded : open.ahead;
            for (const Value &v : rows[std::size_t(i)])
                wire::RowCodec::appendValue(target, v);
        }
        open.aheadRows = count - packetSize;
        count = packetSize;
    } else if (open.more && (packetSize <= 0 || count < packetSize)) {
        count += readEncoded(open, packetSize > 0 ? packetSize - count : 0, encoded);
    }
    out.set_rows(std::move(encoded));
    out.set_row_count(count);
    // The cursor id goes back only while the database or the ahead buffer still holds rows; a zero
    // id tells the client the cursor is finished.
    const bool more = open.more || open.aheadRows > 0;
    out.set_more(more);
    out.set_cursor(more ? id : 0);
    // These two values tell readAhead which cursor to fill next and how many rows to read.
    open.lastPacketSize = packetSize;
    m_lastCursorServed = more ? id : 0;
}

// Checks the same conditions as readAhead, so the session starts a thread only when there is
// something to read. A cursor fetched whole, with a packet size of 0 or less, is never read ahead.
bool DataModule::hasWorkAhead() const
{
    const auto it = m_cursors.find(m_lastCursorServed);
    if (it == m_cursors.end())
        return false;
    const OpenCursor &open = it->second;
    return open.more && open.aheadRows == 0 && open.lastPacketSize > 0;
}

void DataModule::prepareAhead()
{
    readAhead();
    // After reading ahead, each existing connection's engine gets its idle call.
    for (db::Database *db : {m_conAccounts.get(), m_cn.get()})
        if (db)
            db->engine().idle();
}

void DataModule::readAhead() noexcept
{
    auto it = m_cursors.find(m_lastCursorServed);
    // Cleared first, so a second call reads nothing until readPacket serves a cursor again.
    m_lastCursorServed = 0;
    if (it == m_cursors.end())
        return;
    OpenCursor &open = it->second;
    if (!open.more || open.aheadRows > 0 || open.lastPacketSize <= 0)
        return;
    try {
        open.aheadRows = readEncoded(open, open.lastPacketSize, open.ahead);
    } catch (const std::exception &e) {
        // The cursor cannot go on: the request for these rows reports the error, rather than
        // a short result that looks whole.
        open.ahead.clear();
        open.aheadRows = 0;
        open.failure = e.what();
    } catch (...) {
        open.ahead.clear();
        open.aheadRows = 0;
        open.failure = "Unexpected failure while reading ahead";
    }
}

void DataModule::describeColumns(const Resolved &r, const db::DbCursor &cursor,
                                 wire::Packet &out) const
{
    // Roles are worked out again with each column's origin table, so the key, writable and
    // read-only flags match ColumnRoles. Caption and display format come only from a known schema
    // column.
    ColumnRoles roles(m_schema, *r.provider, r.targetTable);
    for (const db::ColumnInfo &c : cursor.columns()) {
        const ColumnRole role = roles.roleOf(c.name, c.originTable);
        auto *col = out.add_columns();
        col->set_name(c.name);
        col->set_type(wire::toWire(c.type));
        col->set_size(c.size);
        col->set_key(role.key);
        col->set_writable(role.writable);
        col->set_read_only(role.readOnly);
        col->set_origin_table(c.originTable);
        if (role.def) {
            col->set_caption(role.def->caption);
            col->set_display_format(role.def->displayFormat);
        }
    }
}

void DataModule::closeCursor(std::uint64_t id)
{
    // Erasing an id that is not open does nothing.
    m_cursors.erase(id);
}

void DataModule::fetchBlob(const wire::FetchBlob &request, wire::BlobData &out)
{
    const Resolved r = resolve(request.provider(), request.has_command_text(),
                               request.command_text(), false);
    // The blob column and every key column must be columns of the target table.
    const schema::TableDef *table = m_schema.table(r.targetTable);
    const schema::ColumnDef *column = table ? table->column(request.column()) : nullptr;
    if (!column)
        throw Error("Column '" + request.column() + "' is not a column of " + r.targetTable);
    // Key columns and values pair by position; a request with no keys, or unequal counts, is
    // refused.
    if (request.key_columns_size() == 0 || request.key_columns_size() != request.key_values_size())
        throw Error("A blob is read by its row key: key columns and values are missing");
    std::string where;
    std::vector<Value> params;
    for (int i = 0; i < request.key_columns_size(); ++i) {
        const schema::ColumnDef *key = table->column(request.key_columns(i));
        if (!key)
            throw Error("Column '" + request.key_columns(i) + "' is not a column of "
                        + table->name);
        where += (where.empty() ? "" : " and ") + jet::quotedName(key->name) + " = ?";
        params.push_back(wire::fromWire(request.key_values(i)));
    }
    if (request.offset() < 0 || request.length() < 0)
        throw Error("A blob's piece needs a non-negative offset and length");
    // A length of 0 asks for the whole blob; a positive length asks for a piece starting at the
    // offset.
    const bool piece = request.length() > 0;
    const std::string quotedColumn = jet::quotedName(column->name);
    std::string selected = quotedColumn;
    if (piece) {
        // Read on the engine, so each piece costs its own length rather than the whole blob.
        const std::string asBytes = r.db->engine().asBytes(quotedColumn);
        selected = "substr(" + asBytes + ", ?, ?), length(" + asBytes + ")";
        // SQL substr counts from 1, so the offset is moved up by one. These two parameters go
        // first because their placeholders come before the where clause's. For example, offset 100
        // and length 50 read the 50 bytes after the first 100.
        params.insert(params.begin(), {Value(request.offset() + 1), Value(request.length())});
    }
    auto cursor = r.db->query("select " + selected + " from " + jet::quotedName(table->name)
                                      + " where " + where,
                              params, db::SqlForm::Native);
    std::vector<db::Row> rows;
    // Asking for two rows is enough to tell no match, one match and several matches apart.
    cursor->fetch(2, rows);
    if (rows.size() != 1)
        throw Error(rows.empty() ? DeltaApplier::NotFoundMessage
                                 : "The row key matches several records");
    Value v = rows[0][0];
    // A text value is sent as bytes, so the client gets the blob's content in one form.
    if (v.isText())
        v = Value(Bytes{v.text()});
    if (piece) {
        // The second column is the whole blob's length, reported with every piece; a null blob
        // reports 0.
        out.set_total_size(rows[0][1].isNull() ? 0 : rows[0][1].toInt());
        if (v.isNull() && !rows[0][1].isNull())
            v = Value(Bytes{}); // past the end
    }
    wire::toWire(v, out.mutable_value());
}

void DataModule::apply(const wire::Apply &request, wire::ApplyResult &out)
{
    const Resolved r = resolve(request.provider(), request.has_command_text(),
                               request.command_text(), false);
    ColumnRoles roles(m_schema, *r.provider, r.targetTable);
    // Changes use the unfiltered SQL, since resolve was called without the filter.
    DeltaApplier applier(*r.db, roles, r.sql);
    out = applier.apply(request);
}

void DataModule::execute(const wire::Execute &request, wire::Executed &out)
{
    // Execute always passes the text as given; empty or whitespace-only text still falls back to
    // the provider's own query inside resolve.
    const Resolved r = resolve(request.provider(), true, request.command_text(), false);
    std::int64_t changed = 0;
    auto cursor = r.db->run(r.sql, valuesOf(request.params()), &changed);
    // A query sent to be executed runs to its end without its rows piling up.
    std::vector<db::Row> ignored;
    while (cursor && !cursor->atEnd()) {
        ignored.clear();
        // Rows are drained 256 at a time, reusing one vector.
        cursor->fetch(256, ignored);
    }
    out.set_rows_affected(changed);
}

void DataModule::getParams(const wire::GetParams &request, wire::ParamList &out)
{
    const Resolved r = resolve(request.provider(), request.has_command_text(),
                               request.command_text(), false);
    int n = 0;
    for (const std::string &name : r.db->parameterNames(r.sql)) {
        auto *p = out.add_params();
        // Unnamed parameters are numbered among themselves, so Param1 and Param2 may sit on either
        // side of a named one. Every parameter is listed with an unknown type and a null value.
        p->set_name(name.empty() ? "Param" + std::to_string(++n) : name);
        p->set_type(wire::FIELD_UNKNOWN);
        p->mutable_value()->set_null(true);
    }
}

wire::CallResult DataModule::call(const std::string &method, const std::vector<Value> &args)
{
    if (!schema::sameName(method, "SetFilter"))
        throw Error("Method '" + method + "' is not supported by this module");
    if (args.size() != 2)
        throw Error("SetFilter expects two texts: a query name and a filter");
    const std::string name = args[0].toText();
    const std::string filter = args[1].toText();
    bool known = false;
    for (const auto *p : m_schema.providersOf(m_kind))
        known = known || schema::sameName(queryName(*p), name);
    if (!known)
        throw Error("'" + name + "' is not a query of this module");
    // The key is lowered the same way as in resolve's lookup, so the filter applies to that
    // query's next fetch.
    m_filters[schema::lowerName(name)] = filter; // an empty text switches filtering off
    return {};
}

void DataModule::dispatch(const wire::Request &request, wire::Response &response)
{
    switch (request.body_case()) {
    case wire::Request::kProviderNames:
        providerNames(*response.mutable_provider_names());
        break;
    case wire::Request::kFetch:
        fetch(request.fetch(), *response.mutable_packet());
        break;
    case wire::Request::kCloseCursor:
        closeCursor(request.close_cursor().cursor());
        // Sets the empty closed body, so the response reports the cursor closed whether or not it
        // was open.
        response.mutable_closed();
        break;
    case wire::Request::kFetchBlob:
        fetchBlob(request.fetch_blob(), *response.mutable_blob());
        break;
    case wire::Request::kApply:
        apply(request.apply(), *response.mutable_apply_result());
        break;
    case wire::Request::kExecute:
        execute(request.execute(), *response.mutable_executed());
        break;
    case wire::Request::kGetParams:
        getParams(request.get_params(), *response.mutable_params());
        break;
    case wire::Request::kCall:
        *response.mutable_call_result()
                = call(request.call().method(), valuesOf(request.call().args()));
        break;
    case wire::Request::kOpen:
        // An Open request on a module that already exists is refused; the module stays as it was.
        throw Error("The module is already open");
    default:
        throw Error("Unknown or empty request");
    }
}

wire::Response DataModule::handle(const wire::Request &request)
{
    wire::Response response;
    response.set_id(request.id());
    try {
        dispatch(request, response);
    } catch (const NotAQueryError &e) {
        // Clear discards any half-filled body, and then the id is set again.
        response.Clear();
        response.set_id(request.id());
        response.mutable_error()->set_message(e.what());
        response.mutable_error()->set_not_a_query(true);
    } catch (const std::exception &e) {
        response.Clear();
        response.set_id(request.id());
        response.mutable_error()->set_message(e.what());
    } catch (...) {
        response.Clear();
        response.set_id(request.id());
        response.mutable_error()->set_message("Unexpected failure while serving the request");
    }
    // Only a failed request rolls back both connections, and every error message passes through
    // the paths' relativeText before it goes out.
    if (response.has_error()) {
        settleAfterFailure();
        response.mutable_error()->set_message(m_paths.relativeText(response.error().message()));
    }
    return response;
}

void DataModule::settleAfterFailure() noexcept
{
    // Requests never leave a transaction open on success; one left by a failure would keep
    // the write lock from every other session.
    for (db::Database *db : {m_conAccounts.get(), m_cn.get()}) {
        if (!db)
            continue;
        try {
            // A connection that cannot roll back is closed instead, and the account connection
            // loses its cursors with it.
            db->rollback();
        } catch (const std::exception &) {
            // Closed, the connection gives its locks back; the next request opens it again.
            if (db == m_cn.get())
                closeAccountConnection();
            else
                db->close();
        }
    }
}

} // namespace ko::server
