/*
 * Reads a query's rows from PostgreSQL, either from a held server-side cursor fetched in packets
 * or from a complete result, and hands each cell to a CellSink as the value its column type calls
 * for. Both constructors call describe, which maps each column's type number to a Kind that says
 * how its text is read, and to a fallback FieldType. Text-like and timestamp columns stay Unknown
 * until the first fetch. At that point settleTypes gives every column still Unknown its fallback.
 * fetchInto then loops over rowAvailable, which issues FETCH sized by batchSize from the last seen
 * row size, then passCell for each column and the sink's rowDone.
 */
#include "db/PostgresCursor.h"

#include "db/RowSink.h"
#include "shared/Error.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ko::db {

namespace {

// Type numbers of the built-in types (they never change between releases).
constexpr Oid boolOid = 16, byteaOid = 17, nameOid = 19, int8Oid = 20, int2Oid = 21, int4Oid = 23,
              textOid = 25, oidOid = 26, float4Oid = 700, float8Oid = 701, bpcharOid = 1042,
              varcharOid = 1043, dateOid = 1082, timestampOid = 1114, timestamptzOid = 1184,
              numericOid = 1700;

// Rows fetched per round trip when a caller asks for all of them.
constexpr int wholeBatch = 5000;
// What one FETCH may bring at most (about): packets of large texts stop early anyway, and the
// rows fetched beyond them would only wait in memory.
constexpr std::size_t batchBytes = 8 * 1024 * 1024;
// Rows of the first FETCH, before the size of a row is known.
constexpr int firstBatch = 64;

std::string lostMessage()
{
    return "The connection to the database was lost, and with it the rows of this query: open "
           "it again";
}

// A character that is not a hexadecimal digit counts as 0.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

/// bytea in its text form ("\x" and two hexadecimal digits a byte).
void decodeBytea(const char *p, int size, std::string &out)
{
    out.clear();
    // Hex form example: "\x4142" (size 6) steps i=2 and i=4 and yields bytes 0x41 and 0x42; an odd
    // last digit is left out because i + 1 must stay below size.
    if (size >= 2 && p[0] == '\\' && p[1] == 'x') {
        out.reserve(std::size_t(size - 2) / 2);
        for (int i = 2; i + 1 < size; i += 2)
            out += char(hexDigit(p[i]) * 16 + hexDigit(p[i + 1]));
        return;
    }
    std::size_t length = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &length);
    if (raw)
        out.assign(reinterpret_cast<const char *>(raw), length);
    PQfreemem(raw);
}

} // namespace

// The generation is recorded so that later fetches and the destructor can tell that the connection
// was opened again and this cursor name no longer exists on the server.
PostgresCursor::PostgresCursor(std::shared_ptr<PostgresConnection> connection, std::string name)
    : m_connection(std::move(connection))
    , m_generation(m_connection->generation())
    , m_name(std::move(name))
{
    // The portal is described before any FETCH, so the columns are known even for a query that
    // returns no rows.
    PostgresResult description
            = m_connection->check(PQdescribePortal(m_connection->handle(), m_name.c_str()));
    describe(description.get());
}

// A complete result starts done, so rowAvailable never sends FETCH, and its name stays empty, so
// the destructor sends no CLOSE.
PostgresCursor::PostgresCursor(std::shared_ptr<PostgresConnection> connection,
                               PostgresResult result)
    : m_connection(std::move(connection))
    , m_generation(m_connection->generation())
    , m_result(std::move(result))
    , m_done(true)
{
    describe(m_result.get());
}

PostgresCursor::~PostgresCursor()
{
    m_result.reset();
    // CLOSE is skipped for a complete result, a closed or reopened connection (the cursor went
    // with the old session), or a failed transaction, where the server refuses every statement
    // until rollback.
    if (m_name.empty() || !m_connection->isOpen() || m_connection->generation() != m_generation
        || m_connection->transactionFailed())
        return;
    try {
        m_connection->run("CLOSE " + m_name);
    } catch (const std::exception &) {
        // A cursor the server no longer has needs no closing.
    }
}

void PostgresCursor::describe(pg_result *description)
{
    const int n = PQnfields(description);
    m_columns.resize(std::size_t(n));
    m_kinds.resize(std::size_t(n));
    m_fallback.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        ColumnInfo &c = m_columns[std::size_t(i)];
        c.name = PQfname(description, i);
        const Oid type = PQftype(description, i);
        // The origin table and column come from the connection, given the table's number and the
        // column's position in it.
        std::tie(c.originTable, c.originColumn)
                = m_connection->origin(PQftable(description, i), PQftablecol(description, i));
        Kind kind = Kind::Text;
        FieldType fallback = FieldType::Text;
        bool refinable = false; // the schema says which of several types the column stands for
        switch (type) {
        case boolOid:
            kind = Kind::Boolean;
            fallback = FieldType::Boolean;
            break;
        case int2Oid:
            kind = Kind::Integer;
            fallback = FieldType::SmallInt;
            break;
        case int4Oid:
        case int8Oid:
        case oidOid:
            kind = Kind::Integer;
            fallback = FieldType::Integer;
            break;
        case float4Oid:
        case float8Oid:
            kind = Kind::Real;
            fallback = FieldType::Float;
            break;
        case numericOid:
            kind = Kind::Real;
            fallback = FieldType::Decimal;
            break;
        case dateOid:
            kind = Kind::Date;
            fallback = FieldType::Date;
            break;
        case timestampOid:
        case timestamptzOid:
            kind = Kind::Date;
            fallback = FieldType::DateTime;
            refinable = true; // a date or a date and time: timestamp(0) holds both
            break;
        case byteaOid:
            kind = Kind::Bytes;
            fallback = FieldType::Blob;
            break;
        case textOid:
        case varcharOid:
        case bpcharOid:
        case nameOid:
            refinable = true; // a text or a memo
            break;
        default:
            refinable = true; // citext and any other type read as text
            break;
        }
        const int modifier = PQfmod(description, i);
        // For varchar and bpchar the modifier counts four extra: varchar(20) reports 24, giving
        // size 20; a column without a length reports -1 and keeps its size unset.
        if ((type == varcharOid || type == bpcharOid) && modifier > 4)
            c.size = modifier - 4;
        // text is named without asking the connection.
        c.declaredType = type == textOid ? "text" : m_connection->typeName(type);
        m_kinds[std::size_t(i)] = kind;
        m_fallback[std::size_t(i)] = fallback;
        // Refinable columns are reported Unknown until settleTypes; other columns show their
        // fallback at once.
        c.type = refinable ? FieldType::Unknown : fallback;
    }
}

void PostgresCursor::settleTypes()
{
    m_typesSettled = true;
    // Only Unknown columns are replaced, so a type set before the first fetch is kept.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].type == FieldType::Unknown)
            m_columns[i].type = m_fallback[i];
}

bool PostgresCursor::atEnd() const
{
    // At the end only when no further FETCH will be sent and every buffered row has been passed.
    return m_done && (!m_result || m_row >= PQntuples(m_result.get()));
}

bool PostgresCursor::rowAvailable(int wanted)
{
    if (m_result && m_row < PQntuples(m_result.get()))
        return true;
    if (m_done)
        return false;
    // A reopened or closed connection means the cursor is gone; marking it done and dropping the
    // rows makes later calls return false instead of fetching.
    if (!m_connection->isOpen() || m_connection->generation() != m_generation) {
        m_done = true;
        m_result.reset();
        throw SqlError(lostMessage());
    }
    // One row beyond the packet tells whether more follow, without another round trip.
    const int count = batchSize(wanted) + 1;
    m_result.reset();
    m_row = 0;
    try {
        m_result = m_connection->run("FETCH FORWARD " + std::to_string(count) + " FROM " + m_name);
    } catch (...) {
        // A failed FETCH ends the cursor, so a retry does not send it again.
        m_done = true;
        throw;
    }
    if (PQntuples(m_result.get()) < count)
        m_done = true;
    if (PQntuples(m_result.get()) > 0) {
        // The estimate is 16 bytes of overhead plus the field lengths of the packet's first row
        // only.
        std::size_t bytes = 16;
        for (int i = 0; i < PQnfields(m_result.get()); ++i)
            bytes += std::size_t(PQgetlength(m_result.get(), 0, i));
        m_rowBytes = bytes;
    }
    return PQntuples(m_result.get()) > 0;
}

int PostgresCursor::batchSize(int wanted) const
{
    // Example: 2000-byte rows give 8 MiB / 2000 = 4194 rows; 100-byte rows give 83886, clamped to
    // 5000; rows over 8 MiB give 0, clamped to 1.
    const int limit
            = m_rowBytes == 0
                      ? firstBatch
                      : int(std::clamp<std::size_t>(batchBytes / m_rowBytes, 1, wholeBatch));
    return wanted > 0 ? std::min(wanted, limit) : limit;
}

void PostgresCursor::passCell(int column, CellSink &sink)
{
    pg_result *r = m_result.get();
    if (PQgetisnull(r, m_row, column))
        return sink.null();
    const char *p = PQgetvalue(r, m_row, column);
    const int size = PQgetlength(r, m_row, column);
    const std::string_view text(p, std::size_t(size));
    switch (m_kinds[std::size_t(column)]) {
    case Kind::Boolean:
        // PostgreSQL writes booleans as "t" or "f".
        return sink.boolean(size > 0 && p[0] == 't');
    case Kind::Integer: {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(p, p + size, v);
        // Text that does not parse whole as a 64-bit integer is passed on as text rather than
        // dropped.
        if (ec != std::errc() || end != p + size)
            return sink.text(text);
        // An integer column refined to Boolean passes any nonzero value as true.
        if (m_columns[std::size_t(column)].type == FieldType::Boolean)
            return sink.boolean(v != 0);
        return sink.integer(v);
    }
    case Kind::Real: {
        double v = 0;
        const auto [end, ec] = std::from_chars(p, p + size, v);
        if (ec != std::errc() || end != p + size)
            return sink.text(text); // NaN, Infinity
        return sink.real(v);
    }
    case Kind::Date:
        // m_scratch is reused: the next date or bytes cell overwrites what this one passed.
        if (normaliseDateText(text, m_scratch))
            return sink.dateTime(m_scratch);
        return sink.text(text);
    case Kind::Bytes:
        decodeBytea(p, size, m_scratch);
        return sink.blob(m_scratch);
    case Kind::Text:
        break;
    }
    sink.text(text);
}

bool PostgresCursor::fetchInto(int count, CellSink &sink)
{
    if (!m_typesSettled)
        settleTypes();
    const int n = int(m_columns.size());
    // A count of zero or less reads every row; otherwise each FETCH asks only for the rows still
    // missing.
    for (int taken = 0; count <= 0 || taken < count; ++taken) {
        if (!rowAvailable(count > 0 ? count - taken : 0))
            break;
        for (int i = 0; i < n; ++i)
            passCell(i, sink);
        // The row advances before rowDone, so a sink that stops early leaves the next call to
        // start at the following row.
        ++m_row;
        if (!sink.rowDone())
            break;
    }
    // True while rows remain, buffered or still on the server.
    return !atEnd();
}

bool PostgresCursor::fetch(int count, std::vector<Row> &rows)
{
    RowSink sink(rows, m_columns.size());
    return fetchInto(count, sink);
}

} // namespace ko::db
