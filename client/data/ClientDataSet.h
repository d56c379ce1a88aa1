#pragma once

#include "client/data/DataSetEvents.h"
#include "client/data/DataSetTypes.h"
#include "client/data/Field.h"
#include "shared/sql/SqlDataSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ko::transport {
class RemoteConnection;
}

namespace ko::wire {
class Column;
class Packet;
class ApplyResult;
class RefusedRow;
} // namespace ko::wire

namespace ko::client {

class CellReader;
class ChangeLog;
class DataSetObserver;
class PackedRows;
class ProviderCursor;
struct Record;

/// An in-memory table bound to one provider of the server: rows arrive in packets, changes are
/// kept in a change log and sent back as one delta through the same provider.
class ClientDataSet : public sql::SqlDataSet
{
public:
    static constexpr int AllRecords = -1;

    explicit ClientDataSet(std::string name = {});
    ~ClientDataSet() override;
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;

    // Binding ---------------------------------------------------------------------------------
    const std::string &name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    transport::RemoteConnection *connection() const { return m_connection; }
    void setConnection(transport::RemoteConnection *connection) { m_connection = connection; }
    const std::string &providerName() const { return m_providerName; }
    /// Takes effect at the next open.
    void setProviderName(std::string provider);
    /// Empty: the provider runs its own query.
    const std::string &commandText() const { return m_commandText; }
    void setCommandText(const std::string &text) override { m_commandText = text; }
    const std::vector<Value> &params() const { return m_params; }
    void setParams(std::vector<Value> params) { m_params = std::move(params); }
    /// Rows per packet; AllRecords fetches everything at open.
    int packetRecords() const { return m_packetRecords; }
    void setPacketRecords(int records) { m_packetRecords = records == 0 ? AllRecords : records; }
    /// Display format given to numeric fields that have none when fields are created ("" keeps
    /// them unformatted). The client's data module uses "#,0.##".
    const std::string &defaultNumberFormat() const { return m_defaultNumberFormat; }
    void setDefaultNumberFormat(std::string format);

    // Life ------------------------------------------------------------------------------------
    /// Fetches the first packet; throws ko::Error with the server's text and stays closed.
    void open() override;
    /// Discards the rows and any pending change, and closes the server cursor.
    void close() override;
    bool isOpen() const override { return m_state != DataSetState::Inactive; }
    bool active() const { return isOpen(); }
    void setActive(bool active) { active ? open() : close(); }
    /// Re-opens and goes back to the row with the same key where there is one. Refuses while
    /// changes are pending (they would be lost).
    void refresh();
    /// Runs the command text as a statement through the provider; returns the rows changed.
    std::int64_t execute() override;
    DataSetState state() const { return m_state; }
    /// Inserting or editing.
    bool editing() const;

    // Fields ----------------------------------------------------------------------------------
    int fieldCount() const override { return int(m_fields.size()); }
    Field &field(int index) const { return *m_fields.at(std::size_t(index)); }
    std::vector<Field *> fields() const;
    /// Looked up without regard to case; throws ko::Error "Field 'X' not found".
    Field &fieldByName(std::string_view name) const;
    Field *findField(std::string_view name) const;
    /// Creates the fields of the provider's columns from the schema catalogue before any open,
    /// so that their display settings can be made once; open keeps fields of the same name.
    void createFields();
    /// A field computed in onCalcFields; only while closed.
    Field &addCalculatedField(const std::string &name, FieldType type, int size = 0);
    std::string fieldName(int index) const override;
    FieldType fieldType(int index) const override;
    Value value(int index) const override;

    // Navigation ------------------------------------------------------------------------------
    void first() override;
    void prior();
    void next() override;
    void last();
    /// Moves by `distance` rows; returns how far it moved.
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const override { return m_eof; }
    bool isEmpty() const override;
    /// 1-based position of the current row among the visible rows; 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    /// Visible rows; fetches every packet first.
    int recordCount();
    /// Visible rows among those received so far; nothing is fetched.
    int loadedVisibleCount() const { return int(m_view.size()); }
    /// Rows received so far (visible or not); whether the server has more.
    int loadedRecordCount() const { return int(m_records.size()); }
    bool allFetched() const;
    /// Fetches the next packet; false when there was none.
    bool fetchNextPacket();
    void fetchAll();

    Bookmark bookmark() const;
    /// Throws ko::Error when the row is gone or filtered out.
    void gotoBookmark(const Bookmark &bookmark);
    bool bookmarkValid(const Bookmark &bookmark) const;
    /// Finds the first visible row whose fields (";"-separated) equal `values` and makes it
    /// current; searches every packet. Leaves the position alone when nothing matches.
    bool locate(std::string_view fieldNames, const std::vector<Value> &values,
                LocateOptions options = {});

    // Editing ---------------------------------------------------------------------------------
    /// A new row before the current one; onNewRecord fills its defaults.
    void insert();
    /// A new row after the last one.
    void append();
    void edit();
    /// Stores the edit buffer in the row and notes the change in the change log.
    void post();
    void cancel();
    /// Deletes the current row (an inserted row vanishes, others are kept for the delta).
    void deleteRecord();
    /// Posts when inserting or editing.
    void checkBrowseMode();

    // Change log ------------------------------------------------------------------------------
    /// Rows with a pending change.
    int changeCount() const;
    UpdateStatus updateStatus() const;
    /// Sends every pending change; refused rows go to onReconcileError. Returns the number of
    /// rows the server refused. Throws ko::Error when the request itself fails.
    int applyUpdates(int maxErrors);
    /// Undoes every pending change.
    void cancelUpdates();
    /// Undoes the pending change of the current row.
    void revertRecord();

    // Index and filter ------------------------------------------------------------------------
    /// Sorts ascending by one field ("" restores the order of arrival); fetches every packet.
    void setIndexFieldNames(const std::string &fieldName);
    const std::string &indexFieldNames() const { return m_indexFieldNames; }
    void addIndex(const std::string &name, const std::string &fieldName, bool descending);
    void deleteIndex(const std::string &name);
    bool hasIndex(const std::string &name) const;
    /// Switches to a named index ("" restores the order of arrival).
    void setIndexName(const std::string &name);
    const std::string &indexName() const { return m_indexName; }
    /// Shows only the rows onFilterRecord accepts.
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    /// Sum of a numeric field over the visible rows; Null when no row has a value.
    Value sum(std::string_view fieldName);
    /// The sums of several numeric fields, as sum() gives each, in one pass over the rows:
    /// totals of a list read each row once, not once per column.
    std::vector<Value> sums(const std::vector<std::string> &fieldNames);

    /// Reads another visible row through the fields without moving to it: no scroll, no events,
    /// no state change, nothing fetched. While one lives, the fields show row `recNo` (1-based)
    /// of those loaded; the current row shows its edit buffer as usual.
    class Peek
    {
    public:
        Peek(ClientDataSet &dataSet, int recNo);
        ~Peek();
        Peek(const Peek &) = delete;
        Peek &operator=(const Peek &) = delete;
        bool valid() const { return m_valid; }

    private:
        ClientDataSet &m_dataSet;
        Record *m_previous;
        bool m_valid = false;
    };

    /// Reads every row the dataset holds, those its filter hides included, through the fields
    /// without moving to them: in the order of arrival, a deleted row passed over, no scroll, no
    /// event. When the rows received are used up, next() fetches the next packet, which
    /// notifies the observers (callers reading a shown dataset disable its controls first).
    class Scan
    {
    public:
        explicit Scan(ClientDataSet &dataSet);
        ~Scan();
        Scan(const Scan &) = delete;
        Scan &operator=(const Scan &) = delete;
        /// Shows the next row; false once there is none (the fields then show the current row).
        bool next();

    private:
        ClientDataSet &m_dataSet;
        Record *m_previous;
        std::size_t m_next = 0;
    };

    // Events and observers --------------------------------------------------------------------
    DataSetEvents &events() { return m_events; }
    const DataSetEvents &events() const { return m_events; }
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);

private:
    friend class Field;
    struct IndexDef
    {
        std::string name;
        std::string field;
        bool descending = false;
    };

    void requireConnection() const;
    void requireOpen() const;
    void buildFields(const std::vector<wire::Column> &columns);
    void overlaySchema(Field &field, const wire::Column &column) const;
    std::vector<Field *> dataFields() const;
    /// The order rows are shown in: by one field (-1: the order of arrival), equal values in
    /// the order of arrival.
    struct ViewOrder
    {
        int field = -1;
        bool descending = false;
        bool operator()(const Record *a, const Record *b) const;
    };
    ViewOrder viewOrder() const;
    std::vector<Record *> receive(const wire::Packet &packet);
    std::uint64_t nextOrder() const;
    Record *storeInserted(std::unique_ptr<Record> record, const Record *before);
    std::size_t storedIndex(const Record *record) const;
    void dropRecord(Record *record);
    void clearRows();
    void rebuildView(std::uint64_t keepId);
    void showArrived(std::vector<Record *> rows);
    void receiveRest();
    int viewIndexOf(const Record *record, const ViewOrder &order) const;
    int place(Record *record, int at, const ViewOrder &order);
    int showBuffer(const ViewOrder &order);
    void hideBuffer();
    void settle(int at);
    std::uint64_t currentId() const;
    Record *shownRecord() const;
    bool accepts(Record *record);
    void calculate(Record *record);
    Record *current() const;
    Record *rowBuffer() const;
    Value fieldValue(const Field &field) const;
    void setFieldValue(Field &field, Value value);
    Value fieldOldValue(const Field &field) const;
    Value fetchBlob(const Field &field) const;
    void beginNew(bool append);
    void commitBuffer();
    void discardInsert();
    void setState(DataSetState state);
    void scrolledTo(int pos, bool bof, bool eof);
    bool sortSpec(int &fieldIndex, bool &descending) const;
    void reindex();
    int undo(Record *record, const ViewOrder &order);
    void refreshRecord(Record *record, const ViewOrder &order);
    void reconcile(const wire::ApplyResult &result, const std::vector<Record *> &rows,
                   const ViewOrder &order);
    ReconcileError reconcileErrorOf(const Record &record, const wire::RefusedRow &refused) const;
    std::vector<Value> keyOf(const Record &record) const;
    void runWithErrorHandler(const DataSetErrorEvent &handler, const std::function<void()> &op);
    void fire(const DataSetNotifyEvent &event);
    void notify(const std::function<void(DataSetObserver &)> &f);

    std::string m_name;
    transport::RemoteConnection *m_connection = nullptr;
    std::string m_providerName;
    std::string m_commandText;
    std::vector<Value> m_params;
    int m_packetRecords = AllRecords;
    std::string m_defaultNumberFormat;

    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_dataFieldCount = 0;
    std::unique_ptr<ProviderCursor> m_cursor;
    std::unique_ptr<ChangeLog> m_changes;
    std::unique_ptr<PackedRows> m_packed;           // the bytes of the packed rows
    std::unique_ptr<CellReader> m_cells;            // for the rows the fields read
    std::vector<std::unique_ptr<Record>> m_records; // by Record::order; deleted rows stay
    std::vector<std::unique_ptr<Record>> m_dropped; // gone, freed when the operation ends
    std::vector<Record *> m_view;                   // visible rows in ViewOrder
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::unique_ptr<Record> m_buffer; // the row being inserted or edited
    Record *m_insertBefore = nullptr; // where an inserted row goes among the stored rows
    Record *m_probe = nullptr;        // the row a filter or calculation is looking at
    bool m_calculating = false;
    std::uint64_t m_nextId = 1;

    std::string m_indexFieldNames;
    std::string m_indexName;
    std::vector<IndexDef> m_indexes;
    bool m_filtered = false;

    DataSetEvents m_events;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    std::vector<DataSetObserver *> m_observers;
};

} // namespace ko::client
