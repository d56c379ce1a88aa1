/*
 * Reads a prepared SQLite statement forward, keeping one row stepped ahead so that atEnd and both
 * fetch calls know whether rows remain. The constructor records each column's name, origin and
 * declared type. A column whose declared type maps to nothing gets its type on the first fetch,
 * from the current row's storage class. passColumn hands each cell to a CellSink, choosing the
 * sink call from both the column type and the value's actual storage class. A failed step resets
 * the statement and throws, and the destructor finalises it.
 */
#include "db/SqliteCursor.h"

#include "db/RowSink.h"
#include "db/TypeMapping.h"
#include "shared/Error.h"

#include <sqlite3.h>

namespace ko::db {

namespace {

// The metadata calls give null where a column has no such value, e.g. no declared type or origin
// table for an expression.
std::string textOrEmpty(const char *s)
{
    return s ? std::string(s) : std::string();
}

// NULL and TEXT storage both fall to Text, so a column whose first row holds NULL reads as text.
FieldType typeOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::Text;
    }
}

} // namespace

SqliteCursor::SqliteCursor(sqlite3 *db, sqlite3_stmt *statement)
    : m_db(db)
    , m_statement(statement)
{
    const int n = sqlite3_column_count(statement);
    m_columns.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        ColumnInfo &c = m_columns[std::size_t(i)];
        c.name = textOrEmpty(sqlite3_column_name(statement, i));
        c.declaredType = textOrEmpty(sqlite3_column_decltype(statement, i));
        c.originTable = textOrEmpty(sqlite3_column_table_name(statement, i));
        c.originColumn = textOrEmpty(sqlite3_column_origin_name(statement, i));
        // Example: "varchar(40)" gives Text with size 40; an expression column has no declared
        // type and gets Unknown until the first fetch.
        c.type = fieldTypeFromDeclared(c.declaredType, &c.size);
    }
}

void SqliteCursor::start()
{
    // Steps once ahead: afterwards m_hasRow tells whether a first row exists.
    step();
}

bool SqliteCursor::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_statement) != 0;
}

SqliteCursor::~SqliteCursor()
{
    sqlite3_finalize(m_statement);
}

void SqliteCursor::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        return;
    }
    m_hasRow = false;
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(m_db);
        // A failed statement is reset at once: left pending, it would hold the connection's
        // read or write transaction open until the cursor goes.
        sqlite3_reset(m_statement);
        throw SqlError(message);
    }
}

void SqliteCursor::settleUnknownTypes()
{
    // Set before the loop, so the types come from whichever row is current at the first fetch and
    // are not looked at again.
    m_typesSettled = true;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        ColumnInfo &c = m_columns[i];
        if (c.type != FieldType::Unknown)
            continue;
        // With no row at all, every Unknown column becomes Text.
        const int storage = m_hasRow ? sqlite3_column_type(m_statement, int(i)) : SQLITE_NULL;
        c.type = typeOfStorage(storage);
    }
}

void SqliteCursor::passColumn(int index, CellSink &sink)
{
    // One call into the engine per cell: each sqlite3_column_* call takes the connection's
    // mutex, which cost more than the reading itself. The value is this statement's own and
    // only this thread steps it; it is read without conversion (the column calls convert).
    sqlite3_value *value = sqlite3_column_value(m_statement, index);
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return sink.null();
    const FieldType type = m_columns[std::size_t(index)].type;
    // The engine's own buffer, valid until the next step: the sink copies what it keeps.
    auto text = [&] {
        // For non-text storage the column call converts, so integer 42 reads as "42"; an empty
        // value can come back as a null pointer, hence the "" fallback.
        const unsigned char *p = storage == SQLITE_TEXT ? sqlite3_value_text(value)
                                                        : sqlite3_column_text(m_statement, index);
        const int size = storage == SQLITE_TEXT ? sqlite3_value_bytes(value)
                                                : sqlite3_column_bytes(m_statement, index);
        return std::string_view(p ? reinterpret_cast<const char *>(p) : "", std::size_t(size));
    };
    switch (type) {
    case FieldType::Boolean:
        if (storage == SQLITE_INTEGER)
            return sink.boolean(sqlite3_value_int64(value) != 0);
        // Any other storage is converted by the engine: a text "1" gives yes, "abc" or a real 0.5
        // gives no.
        return sink.boolean(sqlite3_column_int64(m_statement, index) != 0);
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
        if (storage == SQLITE_INTEGER)
            return sink.integer(sqlite3_value_int64(value));
        if (storage == SQLITE_FLOAT)
            return sink.real(sqlite3_value_double(value));
        // A text found in a whole-number column is passed on as text, not coerced.
        return sink.text(text());
    case FieldType::Float:
    case FieldType::Decimal:
        if (storage == SQLITE_INTEGER)
            return sink.real(double(sqlite3_value_int64(value)));
        if (storage == SQLITE_FLOAT)
            return sink.real(sqlite3_value_double(value));
        return sink.text(text());
    case FieldType::Date:
    case FieldType::DateTime: {
        const std::string_view raw = text();
        // Text that normaliseDateText accepts goes out in its normalised form through the reused
        // buffer; anything else goes out as plain text.
        if (normaliseDateText(raw, m_dateText))
            return sink.dateTime(m_dateText);
        return sink.text(raw);
    }
    case FieldType::Blob: {
        const bool bytes = storage == SQLITE_BLOB;
        const void *p = bytes ? sqlite3_value_blob(value) : sqlite3_column_blob(m_statement, index);
        const int size
                = bytes ? sqlite3_value_bytes(value) : sqlite3_column_bytes(m_statement, index);
        return sink.blob(
                std::string_view(p ? static_cast<const char *>(p) : "", std::size_t(size)));
    }
    case FieldType::Text:
    case FieldType::Memo:
        return sink.text(text());
    case FieldType::Unknown:
        break;
    }
    // Unknown takes the value's own storage class: integer, real, or text for everything else.
    if (storage == SQLITE_INTEGER)
        return sink.integer(sqlite3_value_int64(value));
    if (storage == SQLITE_FLOAT)
        return sink.real(sqlite3_value_double(value));
    sink.text(text());
}

bool SqliteCursor::fetch(int count, std::vector<Row> &rows)
{
    if (!m_typesSettled)
        settleUnknownTypes();
    const int n = int(m_columns.size());
    RowSink sink(rows, m_columns.size());
    // A count of zero or less takes every remaining row.
    for (int taken = 0; m_hasRow && (count <= 0 || taken < count); ++taken) {
        for (int i = 0; i < n; ++i)
            passColumn(i, sink);
        sink.rowDone();
        // Stepped after the row is stored, so the loop condition sees whether another row follows.
        step();
    }
    return m_hasRow;
}

bool SqliteCursor::fetchInto(int count, CellSink &sink)
{
    if (!m_typesSettled)
        settleUnknownTypes();
    const int n = int(m_columns.size());
    for (int taken = 0; m_hasRow && (count <= 0 || taken < count); ++taken) {
        for (int i = 0; i < n; ++i)
            passColumn(i, sink);
        // The cursor advances before the sink is asked whether to go on. A stop therefore leaves
        // it on the next unread row, and the result still says whether one remains.
        step();
        if (!sink.rowDone())
            break;
    }
    return m_hasRow;
}

} // namespace ko::db
