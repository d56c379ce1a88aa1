/*
 * Keeps the rows of one server provider in memory and serves them to fields and observers. open()
 * starts a ProviderCursor, builds fields from the first packet's columns and stores each row in
 * m_records as packed bytes, ranked by a gapped order of arrival. rebuildView() and showArrived()
 * fill m_view with the rows that pass the filter, sorted when an index is set, and settle() keeps
 * m_pos, m_bof and m_eof consistent with it. Field reads go through current() and rowBuffer(),
 * where m_probe, set by Peek, Scan, filters and calculations, takes precedence over the position.
 * Observer notifications are swallowed while m_disableCount is above zero.
 */
#include "client/data/ClientDataSet.h"

#include "client/data/AbortOperation.h"
#include "client/data/ChangeLog.h"
#include "client/data/DataSetObserver.h"
#include "client/data/PackedRows.h"
#include "client/data/ProviderCursor.h"
#include "client/data/Record.h"
#include "client/data/RecordOrder.h"
#include "client/data/ScopedValue.h"
#include "protocol/RowCodec.h"
#include "protocol/WireConvert.h"
#include "shared/schema/SchemaCatalog.h"
#include "transport/RemoteConnection.h"

#include <algorithm>
#include <cstring>

namespace ko::client {

// The dataset owns its change log, the byte store of packed rows and the cell reader; it starts
// Inactive with no rows.
ClientDataSet::ClientDataSet(std::string name)
    : m_name(std::move(name))
    , m_changes(std::make_unique<ChangeLog>())
    , m_packed(std::make_unique<PackedRows>())
    , m_cells(std::make_unique<CellReader>())
{}

// Observers are called over a copy of the list, so one that removes itself from dataSetDestroyed
// does not break the loop.
ClientDataSet::~ClientDataSet()
{
    // The cursor is not closed here: the connection may already be gone, and the server frees
    // a connection's cursors with it.
    for (DataSetObserver *o : std::vector<DataSetObserver *>(m_observers))
        o->dataSetDestroyed(*this);
}

// Binding and life ----------------------------------------------------------------------------

void ClientDataSet::setProviderName(std::string provider)
{
    // The cursor and fields of an open dataset were built from the current provider, so the name
    // may only change while closed.
    if (isOpen())
        throw Error("Cannot change the provider of the open dataset '" + m_name + "'");
    m_providerName = std::move(provider);
}

void ClientDataSet::setDefaultNumberFormat(std::string format)
{
    m_defaultNumberFormat = std::move(format);
    // Only numeric fields without a format take the new default: a field that got the previous
    // default already has a non-empty format and keeps it.
    for (auto &f : m_fields)
        if (f->isNumeric() && f->displayFormat().empty())
            f->setDisplayFormat(m_defaultNumberFormat);
}

void ClientDataSet::requireConnection() const
{
    if (!m_connection)
        throw Error("Dataset '" + m_name + "' has no connection to the server");
}

void ClientDataSet::requireOpen() const
{
    if (!isOpen())
        throw Error("Dataset '" + m_name + "' is not open");
}

bool ClientDataSet::editing() const
{
    return m_state == DataSetState::Insert || m_state == DataSetState::Edit;
}

// Opening twice is a no-op; a missing connection throws before beforeOpen fires.
void ClientDataSet::open()
{
    if (isOpen())
        return;
    requireConnection();
    fire(m_events.beforeOpen);
    m_cursor = std::make_unique<ProviderCursor>(*m_connection, m_packetRecords);
    try {
        const wire::Packet first = m_cursor->open(m_providerName, m_commandText, m_params);
        buildFields({first.columns().begin(), first.columns().end()});
        // The state becomes Browse before the rows arrive so that isOpen() holds while receive()
        // runs filter and calculation handlers, whose field reads return Null on a closed dataset.
        m_state = DataSetState::Browse;
        receive(first);
        int index = 0;
        bool descending = false;
        if (!sortSpec(index, descending)) { // the index's field is not among these columns
            m_indexFieldNames.clear();
            m_indexName.clear();
        }
        // A sorted view needs every row, since later packets could hold rows that sort ahead of
        // those already shown.
        rebuildView(0);
        if (index >= 0)
            fetchAll();
    } catch (...) {
        // Any failure leaves the dataset closed with no cursor and no rows before the error is
        // passed on.
        m_cursor->close();
        m_cursor.reset();
        clearRows();
        m_state = DataSetState::Inactive;
        throw;
    }
    // After open the first row is current and bof is true; an empty result gives position -1 with
    // eof also true.
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    fire(m_events.afterOpen);
    notify([this](DataSetObserver &o) { o.activeChanged(*this); });
    notify([this](DataSetObserver &o) { o.stateChanged(*this); });
    fire(m_events.afterScroll);
}

void ClientDataSet::close()
{
    if (!isOpen())
        return;
    // Pending changes are dropped unsent; the fields are kept, so their settings survive for the
    // next open.
    fire(m_events.beforeClose);
    m_buffer.reset();
    m_insertBefore = nullptr;
    if (m_cursor)
        m_cursor->close();
    m_cursor.reset();
    m_changes->clear();
    clearRows();
    m_pos = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Inactive;
    fire(m_events.afterClose);
    notify([this](DataSetObserver &o) { o.activeChanged(*this); });
    notify([this](DataSetObserver &o) { o.stateChanged(*this); });
}

void ClientDataSet::refresh()
{
    // checkBrowseMode posts an edit in progress, which then counts as a pending change, so
    // refreshing while editing a row is refused here.
    requireOpen();
    requireConnection();
    checkBrowseMode();
    if (changeCount() > 0)
        throw Error("Dataset '" + m_name
                    + "' has changes not yet applied: apply or cancel them before refreshing");
    fire(m_events.beforeRefresh);
    // The current key is copied out before clearRows frees the rows it came from.
    const std::vector<Value> key = current() ? keyOf(*current()) : std::vector<Value>{};
    const int oldRecNo = recNo();
    // The new cursor is opened before the old one is closed: if the server refuses, the old cursor
    // and rows stay as they were.
    auto cursor = std::make_unique<ProviderCursor>(*m_connection, m_packetRecords);
    const wire::Packet first = cursor->open(m_providerName, m_commandText, m_params);
    if (m_cursor)
        m_cursor->close();
    m_cursor = std::move(cursor);
    clearRows();
    buildFields({first.columns().begin(), first.columns().end()});
    receive(first);
    rebuildView(0);
    if (viewOrder().field >= 0)
        fetchAll();
    {
        // locate and setRecNo run without notifying observers; the ScopedValue restores the count
        // without calling enableControls, so only the dataSetChanged below reaches them.
        ScopedValue<int> quiet(m_disableCount, m_disableCount + 1); // one notification below
        std::string keyNames;
        for (const Field *f : dataFields())
            if (f->isKey())
                keyNames += f->fieldName() + ";";
        // The key names are joined as "A;B;"; when no key was read or it is no longer found, the
        // old position is used, at least row 1.
        if (key.empty() || !locate(keyNames, key))
            setRecNo(std::max(oldRecNo, 1));
    }
    fire(m_events.afterRefresh);
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
    fire(m_events.afterScroll);
}

std::int64_t ClientDataSet::execute()
{
    // Needs only a connection: the dataset need not be open to run its command.
    requireConnection();
    if (m_commandText.empty())
        throw Error("Dataset '" + m_name + "' has no command text to execute");
    return m_connection->execute(m_providerName, m_commandText, m_params);
}

// Fields ----------------------------------------------------------------------------------------

std::vector<Field *> ClientDataSet::fields() const
{
    std::vector<Field *> out;
    for (const auto &f : m_fields)
        out.push_back(f.get());
    return out;
}

// Data fields come first in m_fields, so each one's index is also its cell in a row.
std::vector<Field *> ClientDataSet::dataFields() const
{
    std::vector<Field *> out;
    for (const auto &f : m_fields)
        if (!f->isCalculated())
            out.push_back(f.get());
    return out;
}

Field *ClientDataSet::findField(std::string_view name) const
{
    // The first field whose name matches wins; the scan is linear over all fields, calculated ones
    // included.
    for (const auto &f : m_fields)
        if (schema::sameName(f->fieldName(), name))
            return f.get();
    return nullptr;
}

Field &ClientDataSet::fieldByName(std::string_view name) const
{
    if (Field *f = findField(name))
        return *f;
    throw Error("Field '" + std::string(name) + "' not found");
}

std::string ClientDataSet::fieldName(int index) const
{
    return field(index).fieldName();
}

FieldType ClientDataSet::fieldType(int index) const
{
    return field(index).dataType();
}

Value ClientDataSet::value(int index) const
{
    return field(index).value();
}

Field &ClientDataSet::addCalculatedField(const std::string &name, FieldType type, int size)
{
    if (isOpen())
        throw Error("Fields can only be added to dataset '" + m_name + "' while it is closed");
    if (findField(name))
        throw Error("Dataset '" + m_name + "' already has a field '" + name + "'");
    // Appended after every existing field, so a calculated field's index is the last one when
    // added.
    m_fields.push_back(std::make_unique<Field>(*this, name, type, size, FieldKind::Calculated));
    m_fields.back()->m_index = int(m_fields.size()) - 1;
    return *m_fields.back();
}

void ClientDataSet::createFields()
{
    if (isOpen())
        throw Error("Fields can only be created for dataset '" + m_name + "' while it is closed");
    const schema::SchemaCatalog &catalog = schema::SchemaCatalog::instance();
    const schema::ProviderDef *provider = catalog.provider(m_providerName);
    const schema::TableDef *table = provider ? catalog.table(provider->table) : nullptr;
    // A generic provider has no fixed column list, so there is nothing to build from the schema.
    if (!table || provider->generic)
        throw Error("Provider '" + m_providerName + "' has no fixed columns");
    // The table's columns come first, then the provider's read-only columns that the table lacks.
    std::vector<const schema::ColumnDef *> defs;
    for (const auto &c : table->columns)
        defs.push_back(&c);
    for (const auto &c : provider->readOnly)
        if (!table->column(c.name))
            defs.push_back(&c);
    std::vector<wire::Column> columns;
    for (const schema::ColumnDef *d : defs) {
        const schema::ProviderColumn role = catalog.providerColumn(m_providerName, d->name);
        wire::Column c;
        c.set_name(d->name);
        c.set_type(wire::toWire(d->type));
        c.set_size(d->size);
        c.set_key(role.key);
        // A read-only column is not writable and gets no origin table, so it is never tied to a
        // table for updates.
        c.set_read_only(role.readOnly);
        c.set_writable(!role.readOnly);
        c.set_origin_table(role.readOnly ? "" : table->name);
        columns.push_back(std::move(c));
    }
    buildFields(columns);
}

/// Fields for the columns; a field of the same name and type is kept with its settings, so
/// that handlers and formats survive reopening. Calculated fields follow the data fields.
void ClientDataSet::buildFields(const std::vector<wire::Column> &columns)
{
    // Old fields are moved out; each reused one leaves a null behind in `old`, so it matches at
    // most one column and the `f &&` test skips it.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    for (const wire::Column &c : columns) {
        const FieldType type = wire::fromWire(c.type());
        auto same = std::find_if(old.begin(), old.end(), [&](const auto &f) {
            return f && !f->isCalculated() && schema::sameName(f->fieldName(), c.name())
                   && f->dataType() == type;
        });
        // Example: old [A int, B text, C calc] with columns [B text, A string] gives [B, new A, C]
        // with indexes 0 to 2; the old A is destroyed because its type changed.
        std::unique_ptr<Field> f
                = same != old.end() ? std::move(*same)
                                    : std::make_unique<Field>(*this, c.name(), type, c.size());
        // Only text types keep a size; other types always get 0 whatever the column says.
        f->m_size = isTextType(type) ? c.size() : 0;
        f->setKey(c.key());
        f->setWritable(c.writable());
        f->setReadOnlyColumn(c.read_only());
        f->setOriginTable(c.origin_table());
        overlaySchema(*f, c);
        m_fields.push_back(std::move(f));
    }
    for (auto &f : old)
        if (f && f->isCalculated())
            m_fields.push_back(std::move(f));
    // Indexes are renumbered because reused and calculated fields may have moved.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    // Rows are split into this many cells, so every packet must carry exactly these columns.
    m_dataFieldCount = int(columns.size());
}

/// Caption and display format from the column, else from the schema, else the default format.
void ClientDataSet::overlaySchema(Field &f, const wire::Column &c) const
{
    const schema::SchemaCatalog &catalog = schema::SchemaCatalog::instance();
    // The provider's own column definition wins; the origin table's column is consulted only when
    // the provider has none.
    const schema::ColumnDef *def = catalog.providerColumn(m_providerName, c.name()).def;
    if (!def && !c.origin_table().empty())
        if (const schema::TableDef *t = catalog.table(c.origin_table()))
            def = t->column(c.name());
    const std::string caption = !c.caption().empty() ? c.caption() : (def ? def->caption : "");
    std::string format
            = !c.display_format().empty() ? c.display_format() : (def ? def->displayFormat : "");
    if (format.empty() && f.isNumeric())
        format = m_defaultNumberFormat;
    // Label and format are filled only when empty, so settings made by code or kept from a
    // previous open are never overwritten.
    if (f.m_displayLabel.empty())
        f.setDisplayLabel(caption);
    if (f.displayFormat().empty())
        f.setDisplayFormat(format);
}

// Rows ------------------------------------------------------------------------------------------

namespace {

// Rows fetched lie this far apart in the order of arrival, so that rows inserted between them
// find a free rank without renumbering the others.
constexpr std::uint64_t OrderGap = std::uint64_t(1) << 20;

} // namespace

// Ties of equal values are ranked by the comparison in RecordOrder, which the header describes as
// the order of arrival.
bool ClientDataSet::ViewOrder::operator()(const Record *a, const Record *b) const
{
    return RecordOrder::before(*a, *b, field, descending);
}

ClientDataSet::ViewOrder ClientDataSet::viewOrder() const
{
    ViewOrder order;
    // A sort spec that cannot be resolved falls back to the order of arrival (field -1).
    if (!sortSpec(order.field, order.descending))
        order = ViewOrder();
    return order;
}

std::uint64_t ClientDataSet::nextOrder() const
{
    // m_records is kept sorted by order, so its last row has the highest rank; the first row ever
    // received gets OrderGap, never 0.
    return (m_records.empty() ? 0 : m_records.back()->order) + OrderGap;
}

std::vector<Record *> ClientDataSet::receive(const wire::Packet &packet)
{
    // Each row arrives as the encoded bytes of m_dataFieldCount cells.
    const auto rows
            = wire::RowCodec::splitRows(packet.rows(), packet.row_count(), m_dataFieldCount);
    const std::size_t calculated = m_fields.size() - std::size_t(m_dataFieldCount);
    const bool calculating = calculated > 0 && m_events.onCalcFields;
    std::vector<Record *> added;
    added.reserve(rows.size());
    std::uint64_t order = nextOrder();
    for (const std::string_view row : rows) {
        auto r = std::make_unique<Record>();
        // Ids start at 1 and only grow, so 0 can mean "no row" to rebuildView and currentId.
        r->id = m_nextId++;
        r->order = order;
        order += OrderGap;
        // With a calculation handler each row is decoded, grown to every field, calculated and
        // packed again; otherwise its bytes are copied as they came.
        if (calculating) {
            r->values = wire::RowCodec::decodeRow(row);
            r->values.resize(m_fields.size());
            calculate(r.get());
            r->pack(*m_packed);
        } else {
            // Calculated fields start as Null cells after the data fields.
            char *bytes = m_packed->allocate(row.size() + calculated);
            std::memcpy(bytes, row.data(), row.size());
            std::memset(bytes + row.size(), 0, calculated);
            r->packed = {bytes, row.size() + calculated};
        }
        // New rows are stored but not shown; the caller passes the returned list to showArrived or
        // rebuilds the view.
        added.push_back(r.get());
        m_records.push_back(std::move(r));
    }
    return added;
}

/// Stores a posted new row just before `before` in the order of arrival (last without one).
Record *ClientDataSet::storeInserted(std::unique_ptr<Record> record, const Record *before)
{
    // A row inserted before `before` takes the rank halfway between its stored neighbours;
    // appending uses a virtual upper neighbour two gaps above the last row.
    std::size_t at = before ? storedIndex(before) : m_records.size();
    auto gap = [&](std::uint64_t &low, std::uint64_t &high) {
        low = at > 0 ? m_records[at - 1]->order : 0;
        high = at < m_records.size() ? m_records[at]->order : low + 2 * OrderGap;
        return high - low;
    };
    std::uint64_t low = 0, high = 0;
    // Each insert at the same spot halves the free span, so from a gap of 2^20 about twenty
    // inserts exhaust it before a renumbering to (i+1) * OrderGap.
    if (gap(low, high) < 2) { // rows were inserted here until no rank was left between them
        for (std::size_t i = 0; i < m_records.size(); ++i)
            m_records[i]->order = (i + 1) * OrderGap;
        gap(low, high);
    }
    // Example: between ranks 1048576 and 2097152 the new row gets 1572864.
    record->order = low + (high - low) / 2;
    return m_records.insert(m_records.begin() + std::ptrdiff_t(at), std::move(record))->get();
}

/// Where a stored row lies in m_records; its size when the row is not there.
std::size_t ClientDataSet::storedIndex(const Record *record) const
{
    // A binary search by rank finds the row directly because m_records is sorted by order; the
    // linear search covers a record whose rank is shared or that is not stored.
    auto it = std::lower_bound(m_records.begin(), m_records.end(), record->order,
                               [](const auto &r, std::uint64_t order) { return r->order < order; });
    if (it != m_records.end() && it->get() == record)
        return std::size_t(it - m_records.begin());
    it = std::find_if(m_records.begin(), m_records.end(),
                      [&](const auto &r) { return r.get() == record; });
    return std::size_t(it - m_records.begin());
}

/// Takes a row that is no longer shown out of the store. It is freed when the operation ends,
/// so that a pointer kept to find the current row again stays safe to compare.
void ClientDataSet::dropRecord(Record *record)
{
    // A row that is not stored is left alone.
    const std::size_t at = storedIndex(record);
    if (at == m_records.size())
        return;
    m_dropped.push_back(std::move(m_records[at]));
    m_records.erase(m_records.begin() + std::ptrdiff_t(at));
}

void ClientDataSet::clearRows()
{
    // The view goes first since it points into m_records; m_cells forgets before the packed bytes
    // in m_packed are freed.
    m_view.clear();
    m_records.clear();
    m_dropped.clear();
    m_cells->forget();
    m_packed->clear();
}

bool ClientDataSet::allFetched() const
{
    // Without a cursor (closed, or after a failed open) there is nothing more to fetch.
    return !m_cursor || !m_cursor->hasMore();
}

bool ClientDataSet::fetchNextPacket()
{
    if (allFetched())
        return false;
    // The packet's rows are shown before observers are told, so they see the new rows.
    showArrived(receive(m_cursor->next()));
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
    return true;
}

void ClientDataSet::fetchAll()
{
    if (allFetched())
        return;
    // Observers are silenced for the whole fetch; the ScopedValue restores the count without a
    // notification of its own.
    ScopedValue<int> quiet(m_disableCount, m_disableCount + 1);
    if (viewOrder().field < 0) {
        while (fetchNextPacket()) {
        }
        return;
    }
    // A sorted view takes the rows of every packet in one merge rather than one per packet.
    std::vector<Record *> arrived;
    try {
        while (!allFetched()) {
            const std::vector<Record *> rows = receive(m_cursor->next());
            arrived.insert(arrived.end(), rows.begin(), rows.end());
        }
    } catch (...) {
        // Rows received before the failure are already stored, so they are shown before the error
        // propagates rather than left hidden.
        showArrived(std::move(arrived));
        throw;
    }
    showArrived(std::move(arrived));
}

/// Receives every packet left without showing its rows, for a caller that rebuilds the view;
/// when one fails, the rows that did arrive are shown.
void ClientDataSet::receiveRest()
{
    try {
        while (!allFetched())
            receive(m_cursor->next());
    } catch (...) {
        // The view is rebuilt around the current row so rows stored before the failure become
        // visible.
        rebuildView(currentId());
        throw;
    }
}

/// Shows the rows of a packet: after those loaded in the order of arrival, or each at its place
/// in a sorted view; the rows shown already are not sorted again.
void ClientDataSet::showArrived(std::vector<Record *> rows)
{
    // Rows the filter rejects stay stored but are never shown.
    std::erase_if(rows, [this](Record *r) { return !accepts(r); });
    const ViewOrder order = viewOrder();
    const bool inserting = m_state == DataSetState::Insert && m_buffer;
    Record *keep = inserting ? nullptr : shownRecord();
    // The row being inserted is taken out during the merge, because it has no place in the sort,
    // and put back before its target row afterwards.
    if (inserting)
        hideBuffer();
    if (order.field < 0)
        m_view.insert(m_view.end(), rows.begin(), rows.end());
    else if (!rows.empty())
        RecordOrder::merge(m_view, std::move(rows), order.field, order.descending);
    // Example: a current row at position 3 that three merged rows sort ahead of ends up at 6,
    // found again by pointer.
    if (inserting)
        settle(showBuffer(order));
    else
        settle(keep ? viewIndexOf(keep, order) : -1);
}

bool ClientDataSet::accepts(Record *record)
{
    // Without an active filter or a handler, every row is accepted.
    if (!m_filtered || !m_events.onFilterRecord)
        return true;
    // The probe makes the handler's field reads see this row; it is restored when the call
    // returns.
    ScopedValue<Record *> probe(m_probe, record);
    return m_events.onFilterRecord(*this);
}

void ClientDataSet::calculate(Record *record)
{
    // Nothing to do without a handler or without calculated fields.
    if (!m_events.onCalcFields || m_dataFieldCount == int(m_fields.size()))
        return;
    const bool packed = record->isPacked();
    std::vector<Value> &values = record->unpack();
    ScopedValue<Record *> probe(m_probe, record);
    ScopedValue<bool> calculating(m_calculating, true);
    // Calculated cells are reset to Null first so a value the handler does not set again cannot
    // survive from an earlier run.
    for (std::size_t i = std::size_t(m_dataFieldCount); i < m_fields.size(); ++i)
        values[i] = Value();
    // While m_calculating is true, setFieldValue writes calculated fields into the probed row
    // instead of refusing them.
    m_events.onCalcFields(*this);
    if (packed)
        record->pack(*m_packed);
}

/// The visible rows again, after a change of filter or index or of many rows; `keepId` stays
/// current when it is still visible, else the position stays where it was.
void ClientDataSet::rebuildView(std::uint64_t keepId)
{
    const ViewOrder order = viewOrder();
    m_view.clear();
    // Deleted rows stay stored for the delta but are never shown.
    for (const auto &r : m_records)
        if (r->status != UpdateStatus::Deleted && accepts(r.get()))
            m_view.push_back(r.get());
    if (order.field >= 0)
        RecordOrder::sort(m_view, order.field, order.descending);
    // The row being inserted is not in m_records, so it is added back by hand.
    if (m_state == DataSetState::Insert && m_buffer)
        showBuffer(order);
    // A keepId of 0 never matches, since ids start at 1; the position then stays where it was.
    auto kept = std::find_if(m_view.begin(), m_view.end(),
                             [&](const Record *r) { return keepId != 0 && r->id == keepId; });
    settle(kept != m_view.end() ? int(kept - m_view.begin()) : -1);
}

/// Where a stored row is shown, -1 when it is not; found by its values, which must be those it
/// was placed by.
int ClientDataSet::viewIndexOf(const Record *record, const ViewOrder &order) const
{
    // The binary search only works when the row still has the values it was placed by and the view
    // is sorted by `order`; otherwise the linear scan finds it.
    auto it = std::lower_bound(m_view.begin(), m_view.end(), record, order);
    if (it == m_view.end() || *it != record) // a filter or values that changed their minds
        it = std::find(m_view.begin(), m_view.end(), record);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

/// Moves a row whose values or state changed to where it now belongs: it stays when it still
/// fits between its neighbours, leaves the view when it is no longer visible, and comes in when
/// it has become visible. `at` is where it was shown (-1: not shown). Returns where it is shown.
int ClientDataSet::place(Record *record, int at, const ViewOrder &order)
{
    // Deleted or filtered-out rows end up out of the view and -1 is returned.
    const bool visible = record->status != UpdateStatus::Deleted && accepts(record);
    if (at >= 0) {
        const auto i = std::size_t(at);
        const auto here = m_view.begin() + at;
        // Only the rows it passes shift: erasing and inserting would move the whole tail of a
        // long list twice for each edited row.
        if (visible && i > 0 && order(record, m_view[i - 1])) {
            const auto to = std::lower_bound(m_view.begin(), here, record, order);
            std::rotate(to, here, here + 1);
            return int(to - m_view.begin());
        }
        if (visible && i + 1 < m_view.size() && order(m_view[i + 1], record)) {
            const auto to = std::lower_bound(here + 1, m_view.end(), record, order);
            std::rotate(here, here + 1, to);
            // Moving right returns one less than the bound, because the row left its old slot
            // before the rows it passed.
            return int(to - m_view.begin()) - 1;
        }
        if (visible)
            return at;
        m_view.erase(here);
    }
    if (!visible)
        return -1;
    const auto it = std::lower_bound(m_view.begin(), m_view.end(), record, order);
    // A row that was not shown and is now visible is inserted at its sorted place.
    return int(m_view.insert(it, record) - m_view.begin());
}

/// Shows the row being inserted before the row it was inserted before (last without one);
/// returns where.
int ClientDataSet::showBuffer(const ViewOrder &order)
{
    // Without a target row the new row goes last; when the target is not shown, it goes at the
    // current position clamped to the view.
    int at = int(m_view.size());
    if (m_insertBefore) {
        const int before = viewIndexOf(m_insertBefore, order);
        at = before >= 0 ? before : std::clamp(m_pos, 0, int(m_view.size()));
    }
    m_view.insert(m_view.begin() + at, m_buffer.get());
    return at;
}

void ClientDataSet::hideBuffer()
{
    // The row being inserted is normally at the position, so it is erased there; otherwise every
    // copy of the pointer is removed from the view.
    if (m_pos >= 0 && m_pos < int(m_view.size()) && m_view[std::size_t(m_pos)] == m_buffer.get())
        m_view.erase(m_view.begin() + m_pos);
    else
        std::erase(m_view, m_buffer.get());
}

/// The position after the view changed: at `at` where the current row is still shown, else
/// where it was.
void ClientDataSet::settle(int at)
{
    // Example: with 5 rows shown and a former position of 7, the position becomes 4; an empty view
    // gives -1.
    if (at >= 0)
        m_pos = at;
    else
        m_pos = m_view.empty() ? -1 : std::clamp(m_pos, 0, int(m_view.size()) - 1);
    // bof and eof stay set only while the position is still at that end, and both hold in an empty
    // view.
    m_bof = m_view.empty() || (m_bof && m_pos == 0);
    m_eof = m_view.empty() || (m_eof && m_pos == int(m_view.size()) - 1);
}

ClientDataSet::Peek::Peek(ClientDataSet &dataSet, int recNo)
    : m_dataSet(dataSet)
    , m_previous(dataSet.m_probe)
{
    // recNo is 1-based; a row outside the loaded view leaves the probe unchanged and valid()
    // false.
    const int i = recNo - 1;
    m_valid = dataSet.isOpen() && i >= 0 && i < int(dataSet.m_view.size());
    // The current row maps to no probe so that current() and rowBuffer() still show its edit
    // buffer.
    if (m_valid)
        dataSet.m_probe = i == dataSet.m_pos ? nullptr : dataSet.m_view[std::size_t(i)];
}

ClientDataSet::Peek::~Peek()
{
    // Restoring the previous probe lets Peeks and Scans nest.
    m_dataSet.m_probe = m_previous;
}

ClientDataSet::Scan::Scan(ClientDataSet &dataSet)
    : m_dataSet(dataSet)
    , m_previous(dataSet.m_probe)
{}

ClientDataSet::Scan::~Scan()
{
    m_dataSet.m_probe = m_previous;
}

bool ClientDataSet::Scan::next()
{
    ClientDataSet &ds = m_dataSet;
    // The previous probe is restored first, so once next() returns false the fields show what they
    // showed before the scan.
    ds.m_probe = m_previous;
    if (!ds.isOpen())
        return false;
    for (;;) {
        // The walk uses stored rows, not the view, so filtered rows are included; an index
        // survives fetching because new packets are appended at the end.
        while (m_next < ds.m_records.size()) {
            Record *r = ds.m_records[m_next++].get();
            if (r->status != UpdateStatus::Deleted) {
                ds.m_probe = r;
                return true;
            }
        }
        // Fetched with the fields on the current row: observers may read them.
        if (!ds.fetchNextPacket())
            return false;
    }
}

Record *ClientDataSet::current() const
{
    // A probe set by Peek, Scan, a filter or a calculation takes precedence over the position.
    if (m_probe)
        return m_probe;
    return m_pos >= 0 && m_pos < int(m_view.size()) ? m_view[std::size_t(m_pos)] : nullptr;
}

/// The row at the position, whatever a Peek shows.
Record *ClientDataSet::shownRecord() const
{
    return m_pos >= 0 && m_pos < int(m_view.size()) ? m_view[std::size_t(m_pos)] : nullptr;
}

std::uint64_t ClientDataSet::currentId() const
{
    const Record *r = shownRecord();
    return r ? r->id : 0;
}

Record *ClientDataSet::rowBuffer() const
{
    // While editing, the current row reads from the edit buffer; an inserted row's buffer is
    // itself in the view, so current() already returns it.
    if (!m_probe && m_state == DataSetState::Edit)
        return m_buffer.get();
    return current();
}

std::vector<Value> ClientDataSet::keyOf(const Record &record) const
{
    std::vector<Value> key;
    for (const Field *f : dataFields())
        if (f->isKey())
            key.push_back(record.serverValue(std::size_t(f->index())));
    return key;
}

// Values --------------------------------------------------------------------------------------

Value ClientDataSet::fieldValue(const Field &field) const
{
    // A closed dataset or a missing row reads as Null; a blob left on the server is fetched on
    // first read.
    const Record *r = isOpen() ? rowBuffer() : nullptr;
    if (!r)
        return Value();
    Value v = m_cells->value(*r, std::size_t(field.index()));
    return v.isPendingBlob() ? fetchBlob(field) : v;
}

/// Reads a blob left on the server by the row's key and keeps it in the row.
Value ClientDataSet::fetchBlob(const Field &field) const
{
    requireConnection();
    // current() follows the probe, so during a Peek the blob of the peeked row is fetched.
    Record *stored = current();
    wire::Request request;
    wire::FetchBlob *f = request.mutable_fetch_blob();
    f->set_provider(m_providerName);
    // Command text is sent with an explicit flag so that the server can tell an empty text from an
    // absent one.
    if (!m_commandText.empty()) {
        f->set_has_command_text(true);
        f->set_command_text(m_commandText);
    }
    f->set_column(field.fieldName());
    const std::vector<Value> key = keyOf(*stored);
    std::size_t k = 0;
    for (const Field *kf : dataFields())
        if (kf->isKey()) {
            f->add_key_columns(kf->fieldName());
            wire::toWire(key[k++], f->add_key_values());
        }
    const Value blob = wire::fromWire(m_connection->call(request).blob().value());
    const auto i = std::size_t(field.index());
    // The fetched blob replaces pending cells in the stored row, the edit buffer and their
    // original values, so later reads of the same blob need no further server call.
    for (Record *r : {stored, m_state == DataSetState::Edit ? m_buffer.get() : nullptr}) {
        if (r && r->value(i).isPendingBlob())
            r->set(i, blob, *m_packed);
        if (r && !r->original.empty() && r->original[i].isPendingBlob())
            r->original[i] = blob;
    }
    return blob;
}

void ClientDataSet::setFieldValue(Field &field, Value value)
{
    requireOpen();
    const auto i = std::size_t(field.index());
    // Only a calculation handler may write calculated fields, and those writes go straight to the
    // probed row.
    if (m_calculating && field.isCalculated()) {
        m_probe->set(i, std::move(value), *m_packed);
        return;
    }
    if (field.readOnly())
        throw Error("Field '" + field.fieldName() + "' cannot be modified");
    if (field.isCalculated())
        throw Error("Field '" + field.fieldName() + "' is calculated: it cannot be set");
    // Writing to a field of a browsed row starts an edit automatically.
    if (!editing())
        edit();
    Record *r = rowBuffer();
    r->set(i, std::move(value), *m_packed);
    // Calculated fields are recomputed after every change so they always follow the data fields.
    calculate(r);
    notify([&](DataSetObserver &o) { o.recordChanged(*this, &field); });
}

Value ClientDataSet::fieldOldValue(const Field &field) const
{
    const Record *r = isOpen() ? current() : nullptr;
    // An inserted row has no server value, so its old value is Null.
    if (!r || r->status == UpdateStatus::Inserted)
        return Value();
    return r->serverValue(std::size_t(field.index()));
}

// Events and observers --------------------------------------------------------------------------

void ClientDataSet::fire(const DataSetNotifyEvent &event)
{
    // An unset handler is skipped.
    if (event)
        event(*this);
}

void ClientDataSet::notify(const std::function<void(DataSetObserver &)> &f)
{
    // While disabled, notifications are only recorded; enableControls sends one dataSetChanged
    // when the count returns to zero.
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    // A copy of the list is walked so an observer can add or remove observers from its callback.
    for (DataSetObserver *o : std::vector<DataSetObserver *>(m_observers))
        f(*o);
}

void ClientDataSet::disableControls()
{
    ++m_disableCount;
}

void ClientDataSet::enableControls()
{
    // An enable without a matching disable is ignored, so the count never goes below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        m_changedWhileDisabled = false;
        notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
    }
}

void ClientDataSet::addObserver(DataSetObserver *observer)
{
    // Null pointers and observers already registered are ignored, so each one is called once per
    // notification.
    if (observer
        && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void ClientDataSet::removeObserver(DataSetObserver *observer)
{
    std::erase(m_observers, observer);
}

void ClientDataSet::setState(DataSetState state)
{
    // Setting the same state sends no notification.
    if (m_state == state)
        return;
    m_state = state;
    notify([this](DataSetObserver &o) { o.stateChanged(*this); });
}

void ClientDataSet::runWithErrorHandler(const DataSetErrorEvent &handler,
                                        const std::function<void()> &op)
{
    // The operation is run again after each error for which the handler returns an action other
    // than Abort or Fail.
    for (;;) {
        try {
            op();
            return;
        } catch (const AbortOperation &) {
            throw;
        } catch (const Error &e) {
            if (!handler)
                throw;
            const DataAction action = handler(*this, e);
            if (action == DataAction::Abort)
                throw AbortOperation();
            if (action == DataAction::Fail)
                throw;
        }
    }
}

} // namespace ko::client
