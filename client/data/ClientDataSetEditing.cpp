// Editing, the change log and applying changes of ClientDataSet.
#include "client/data/ClientDataSet.h"

#include "client/data/AbortOperation.h"
#include "client/data/ChangeLog.h"
#include "client/data/DataSetObserver.h"
#include "client/data/PackedRows.h"
#include "client/data/ProviderCursor.h"
#include "client/data/Record.h"
#include "client/data/RecordOrder.h"
#include "protocol/RowCodec.h"
#include "transport/RemoteConnection.h"

#include <algorithm>

namespace ko::client {

// Runs the edit cycle of the dataset. insert, append and edit fill an edit buffer; post stores it
// through commitBuffer and notes it in the change log; cancel and deleteRecord drop the buffer or
// mark the row. While inserting, the view holds the new row as a raw pointer that m_buffer owns.
// undo, revertRecord and cancelUpdates put back the values saved in original. applyUpdates sends
// the log as a delta and merges the rows the server kept, then reconcile hands refused rows to
// onReconcileError, which may undo them or read them again through refreshRecord.
void ClientDataSet::insert()
{
    beginNew(false);
}

// Like insert, but the new row always goes after the last row, whatever the current position.
void ClientDataSet::append()
{
    beginNew(true);
}

/// A new row in the edit buffer, shown at its place in the visible rows until it is posted.
void ClientDataSet::beginNew(bool append)
{
    requireOpen();
    // A pending edit is posted first, so only one row is ever in the buffer.
    checkBrowseMode();
    fire(m_events.beforeInsert);
    if (append)
        fetchAll();
    // For append every remaining packet was read just above, so the end of the view is the true
    // end of the data.
    auto r = std::make_unique<Record>();
    r->id = m_nextId++;
    r->values.resize(m_fields.size());
    r->status = UpdateStatus::Inserted;
    // Example: with 3 visible rows and m_pos 1, insert gives at 1 and the row that was at 1 moves
    // to 2. Append gives at 3, an empty view gives 0, and an m_pos of -1 becomes 0.
    const int at = append || m_view.empty() ? int(m_view.size()) : std::max(m_pos, 0);
    // Remembers the row the new one goes before, so storeInserted can keep it at that spot; null
    // stands for the end.
    m_insertBefore = append || at >= int(m_view.size()) ? nullptr : m_view[std::size_t(at)];
    m_view.insert(m_view.begin() + at, r.get());
    m_buffer = std::move(r);
    m_pos = at;
    m_bof = m_eof = false;
    setState(DataSetState::Insert);
    // Defaults and calculated fields are filled only once the row is in the view and the state is
    // Insert, so handlers see it as the current row.
    try {
        calculate(m_buffer.get());
        fire(m_events.onNewRecord);
    } catch (...) {
        discardInsert(); // a failed default leaves no half-made row behind
        throw;
    }
    fire(m_events.afterInsert);
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
}

void ClientDataSet::edit()
{
    requireOpen();
    // A second call while editing changes nothing; an empty dataset starts an insert instead.
    if (editing())
        return;
    if (m_view.empty()) {
        insert();
        return;
    }
    fire(m_events.beforeEdit);
    // The buffer is a full copy of the current record, unpacked so it can be written; the shown
    // record stays untouched until post.
    runWithErrorHandler(m_events.onEditError, [this] {
        if (current()->status == UpdateStatus::Deleted)
            throw Error("The row was deleted");
        m_buffer = std::make_unique<Record>(*current());
        m_buffer->unpack();
    });
    setState(DataSetState::Edit);
    fire(m_events.afterEdit);
}

void ClientDataSet::post()
{
    requireOpen();
    if (!editing())
        return;
    fire(m_events.beforePost);
    runWithErrorHandler(m_events.onPostError, [this] { commitBuffer(); });
    fire(m_events.afterPost);
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
}

/// Stores the edit buffer and notes the change; the row moves to its place in the index.
void ClientDataSet::commitBuffer()
{
    // The order is taken before any value changes, so place can still find the row where it was
    // shown.
    const ViewOrder order = viewOrder();
    Record *r = nullptr;
    int at = m_pos;
    if (m_state == DataSetState::Insert) {
        r = storeInserted(std::move(m_buffer), m_insertBefore); // shown where it was inserted
        // When the row is no longer the one at m_pos, its index is searched for; -1 means it is
        // not visible.
        if (shownRecord() != r) {
            const auto shown = std::find(m_view.begin(), m_view.end(), r);
            at = shown != m_view.end() ? int(shown - m_view.begin()) : -1;
        }
    } else {
        r = shownRecord();
        std::vector<Value> &values = r->unpack();
        // Only the first edit of a fetched row saves its values; later edits keep that copy, and a
        // row inserted since the last apply stays Inserted.
        if (r->status == UpdateStatus::Unmodified)
            r->original = std::move(values);
        if (r->status != UpdateStatus::Inserted)
            r->status = UpdateStatus::Modified;
        // values refers into the stored record, so the buffer's values replace the stored ones in
        // place.
        values = std::move(m_buffer->unpack());
        m_buffer.reset();
    }
    m_insertBefore = nullptr;
    m_changes->note(r);
    calculate(r);
    m_state = DataSetState::Browse;
    // place moves the row to its index under the order and returns that index, which settle takes
    // as the position.
    settle(place(r, at, order));
    notify([this](DataSetObserver &o) { o.stateChanged(*this); });
}

void ClientDataSet::cancel()
{
    if (!editing())
        return;
    fire(m_events.beforeCancel);
    // Only an inserted buffer is in the view; an edit buffer is a copy and is simply dropped.
    if (m_state == DataSetState::Insert)
        discardInsert();
    m_buffer.reset();
    setState(DataSetState::Browse);
    fire(m_events.afterCancel);
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
}

void ClientDataSet::discardInsert()
{
    hideBuffer();
    m_buffer.reset();
    m_insertBefore = nullptr;
    m_state = DataSetState::Browse;
    // Keeps the position in range once the row is hidden: appending to 3 rows and cancelling
    // leaves m_pos 3, clamped to 2.
    m_pos = m_view.empty() ? -1 : std::clamp(m_pos, 0, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
}

void ClientDataSet::checkBrowseMode()
{
    if (editing())
        post();
}

void ClientDataSet::deleteRecord()
{
    requireOpen();
    // Deleting an unposted new row only discards it; an unposted edit is thrown away before the
    // shown row is deleted.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    if (m_view.empty())
        throw Error("Cannot delete from '" + m_name + "': it has no rows");
    fire(m_events.beforeDelete);
    runWithErrorHandler(m_events.onDeleteError, [this] {
        Record *r = shownRecord();
        // A row inserted since the last apply never reached the server, so it leaves the log and
        // storage. Any other row stays stored as Deleted with its original values for the delta.
        if (r->status == UpdateStatus::Inserted) {
            m_changes->forget(r); // never sent: it simply goes
            m_view.erase(m_view.begin() + m_pos);
            dropRecord(r);
        } else {
            if (r->status == UpdateStatus::Unmodified)
                r->original = r->unpack();
            r->status = UpdateStatus::Deleted;
            m_changes->note(r);
            m_view.erase(m_view.begin() + m_pos);
        }
    });
    m_dropped.clear();
    // The next row takes the deleted place; deleting the last of 3 rows (m_pos 2) leaves m_pos 1.
    m_pos = m_view.empty() ? -1 : std::min(m_pos, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    fire(m_events.afterDelete);
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
    // Observers and afterScroll are told even when the index is unchanged, because a different row
    // now sits at it.
    notify([this](DataSetObserver &o) { o.scrolled(*this); });
    fire(m_events.afterScroll);
}

// Change log ------------------------------------------------------------------------------------

int ClientDataSet::changeCount() const
{
    return m_changes->count();
}

UpdateStatus ClientDataSet::updateStatus() const
{
    // An unposted new row counts as Inserted; a closed dataset or no current row reports
    // Unmodified.
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const Record *r = isOpen() ? current() : nullptr;
    return r ? r->status : UpdateStatus::Unmodified;
}

/// Puts a row back as it was fetched, at its place among the visible rows; an inserted row goes.
/// Returns where the row is shown (-1: nowhere).
int ClientDataSet::undo(Record *record, const ViewOrder &order)
{
    // The index is found before status and values change, since the row is located by them;
    // deleted rows are not in the view.
    const int at = record->status == UpdateStatus::Deleted ? -1 : viewIndexOf(record, order);
    m_changes->forget(record);
    if (record->status == UpdateStatus::Inserted) {
        if (at >= 0)
            m_view.erase(m_view.begin() + at);
        dropRecord(record);
        return -1;
    }
    // original is empty when no fetched values were saved; the current values then stay.
    if (!record->original.empty())
        record->values = std::move(record->original);
    record->original.clear();
    record->status = UpdateStatus::Unmodified;
    calculate(record);
    record->compact(*m_packed);
    return place(record, at, order);
}

void ClientDataSet::revertRecord()
{
    requireOpen();
    if (editing())
        cancel();
    if (Record *r = shownRecord()) {
        // undo returns where the row now shows (-1 if it went), and that becomes the position.
        settle(undo(r, viewOrder()));
        m_dropped.clear();
        notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
    }
}

void ClientDataSet::cancelUpdates()
{
    if (!isOpen())
        return;
    cancel();
    const ViewOrder order = viewOrder();
    Record *keep = shownRecord();
    const std::vector<Record *> changed = m_changes->records();
    m_changes->clear(); // at once rather than row by row
    for (Record *r : changed)
        undo(r, order);
    // The row that was shown is found again by its restored values; -1 if none was shown.
    settle(keep ? viewIndexOf(keep, order) : -1);
    m_dropped.clear();
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    requireOpen();
    requireConnection();
    // A pending edit is posted so that it is part of the delta.
    checkBrowseMode();
    fire(m_events.beforeApplyUpdates);
    // With nothing to send, no server call is made, but both events fire and 0 is returned.
    if (m_changes->count() == 0) {
        fire(m_events.afterApplyUpdates);
        return 0;
    }
    std::vector<Record *> rows;
    // rows[i] is the record sent as delta row i; the server's applied and refused lists refer to
    // these indexes.
    wire::Apply delta = m_changes->buildDelta(dataFields(), rows);
    delta.set_provider(m_providerName);
    if (!m_commandText.empty()) {
        delta.set_has_command_text(true);
        delta.set_command_text(m_commandText);
    }
    // Any negative maxErrors is sent as -1.
    delta.set_max_errors(maxErrors < 0 ? -1 : maxErrors);
    const wire::ApplyResult result = m_connection->apply(delta); // throws: nothing changed
    const ViewOrder order = viewOrder();
    Record *keep = shownRecord();
    // After a rollback nothing is merged: every row stays in the log and only reconcile runs.
    if (!result.rolled_back()) {
        // Every row the server did not refuse is kept there, refreshed values or not.
        std::vector<const wire::Row *> refreshed(rows.size(), nullptr);
        // Indexes outside rows are ignored, here and for refused rows.
        for (const auto &a : result.applied())
            if (a.index() >= 0 && std::size_t(a.index()) < rows.size())
                refreshed[std::size_t(a.index())] = &a.values();
        std::vector<bool> refused(rows.size(), false);
        for (const auto &r : result.refused())
            if (r.index() >= 0 && std::size_t(r.index()) < rows.size())
                refused[std::size_t(r.index())] = true;
        std::vector<const Record *> applied;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (refused[i])
                continue;
            applied.push_back(rows[i]);
            // An applied delete leaves storage; its slot is nulled, and since it was not refused,
            // reconcile never reads it.
            if (rows[i]->status == UpdateStatus::Deleted) {
                dropRecord(rows[i]);
                rows[i] = nullptr;
                continue;
            }
            const int at = viewIndexOf(rows[i], order); // by the values it is shown by
            ChangeLog::merge(*rows[i], refreshed[i] ? *refreshed[i] : wire::Row());
            calculate(rows[i]);
            rows[i]->compact(*m_packed);
            place(rows[i], at, order);
        }
        // All applied rows leave the log in one call.
        m_changes->forget(std::move(applied));
    }
    settle(keep ? viewIndexOf(keep, order) : -1); // the reconcile handler reads the current row
    reconcile(result, rows, order);
    // Reconcile may move or drop rows, so the kept row is found again.
    settle(keep ? viewIndexOf(keep, order) : -1);
    m_dropped.clear();
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
    fire(m_events.afterApplyUpdates);
    // The count is the server's, not the number of rows reconcile handled.
    return result.error_count();
}

/// Hands each refused row to onReconcileError and carries out its answer.
void ClientDataSet::reconcile(const wire::ApplyResult &result, const std::vector<Record *> &rows,
                              const ViewOrder &order)
{
    for (const wire::RefusedRow &refused : result.refused()) {
        if (refused.index() < 0 || std::size_t(refused.index()) >= rows.size())
            continue;
        Record *r = rows[std::size_t(refused.index())];
        // Without a handler each refused row is skipped and stays in the log with its changes.
        const ReconcileAction action
                = m_events.onReconcileError
                          ? m_events.onReconcileError(*this, reconcileErrorOf(*r, refused))
                          : ReconcileAction::Skip;
        if (action == ReconcileAction::Abort)
            return; // this and every later refused row stay pending
        // Any action other than Cancel, Refresh or Abort leaves the row pending as it is.
        if (action == ReconcileAction::Cancel)
            undo(r, order);
        else if (action == ReconcileAction::Refresh)
            refreshRecord(r, order);
    }
}

ReconcileError ClientDataSet::reconcileErrorOf(const Record &record,
                                               const wire::RefusedRow &refused) const
{
    ReconcileError e;
    e.deltaIndex = refused.index();
    e.message = refused.error();
    e.kind = record.status;
    for (const Field *f : dataFields()) {
        const auto i = std::size_t(f->index());
        e.fieldNames.push_back(f->fieldName());
        // An inserted row has no server values and a deleted row has no new ones; each gets a
        // default Value per field, so the three lists stay aligned by field.
        e.oldValues.push_back(record.status == UpdateStatus::Inserted ? Value()
                                                                      : record.serverValue(i));
        e.newValues.push_back(record.status == UpdateStatus::Deleted ? Value() : record.value(i));
    }
    return e;
}

/// Drops the row's change and reads the row again as the server holds it; a row the server no
/// longer has goes. The provider's rows are read in full: this is rare and must work for every
/// provider and query text.
void ClientDataSet::refreshRecord(Record *record, const ViewOrder &order)
{
    // The key values are matched against keyColumns in the same order below.
    const std::vector<Value> key = keyOf(*record);
    // An inserted row never reached the server: another row of the same key is no copy of it.
    if (key.empty() || record->status == UpdateStatus::Inserted) {
        undo(record, order);
        return;
    }
    // The read comes before the row leaves the log, so if opening or decoding throws, the change
    // is still pending.
    ProviderCursor cursor(*m_connection, AllRecords);
    const wire::Packet packet = cursor.open(m_providerName, m_commandText, m_params);
    // Each decoded row has m_dataFieldCount columns, addressed by the data fields' indexes.
    const auto rows = wire::RowCodec::decode(packet.rows(), packet.row_count(), m_dataFieldCount);
    std::vector<std::size_t> keyColumns;
    for (const Field *f : dataFields())
        if (f->isKey())
            keyColumns.push_back(std::size_t(f->index()));
    m_changes->forget(record);
    const int at = record->status == UpdateStatus::Deleted ? -1 : viewIndexOf(record, order);
    for (const auto &row : rows) {
        bool same = true;
        // The first server row whose every key column compares equal replaces the local row.
        for (std::size_t k = 0; k < keyColumns.size() && same; ++k)
            same = RecordOrder::compare(row[keyColumns[k]], key[k]) == 0;
        if (!same)
            continue;
        record->packed = {};
        // Server rows carry only data columns; the values are resized to all fields, and calculate
        // fills in the rest.
        record->values = row;
        record->values.resize(m_fields.size());
        record->original.clear();
        record->status = UpdateStatus::Unmodified;
        calculate(record);
        record->compact(*m_packed);
        place(record, at, order);
        return;
    }
    // No server row has the key, so the row leaves the view and storage.
    if (at >= 0)
        m_view.erase(m_view.begin() + at);
    dropRecord(record);
}

} // namespace ko::client
