/*
 * Encodes a packet's cells into one byte buffer and reads them back. The append functions write a
 * tag byte and its payload. The readers walk the same layout through Reader, which throws
 * ko::Error rather than read past the end. decode builds every Value at once. splitRows only
 * checks the data and slices it into per-row views, so that cellAt, cellOffsets, cellOffsetsUpTo
 * and decodeRow can decode cells later. The writer, readValue and skipValue must agree on every
 * tag and payload size.
 */
#include "protocol/RowCodec.h"

#include "shared/Error.h"

#include <cstring>

namespace ko::wire {

namespace {

// These numbers are the bytes on the wire; changing one makes already encoded rows read as another
// type.
enum Tag : unsigned char {
    TagNull = 0,
    TagInt = 1,
    TagFloat = 2,
    TagFalse = 3,
    TagTrue = 4,
    TagText = 5,
    TagBlob = 6,
    TagDateTime = 7,
    TagPendingBlob = 8,
};

/// Writes the varint of `v` at `at` and returns the end; 10 bytes are enough for any value.
char *putVarint(char *at, std::uint64_t v)
{
    // The low seven bits go first, and every byte but the last has its high bit set: 300 becomes
    // 0xAC 0x02. A 64-bit value takes at most ten bytes.
    while (v >= 0x80) {
        *at++ = char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *at++ = char(v);
    return at;
}

void appendBytes(std::string &out, Tag tag, std::string_view bytes)
{
    // The head in one piece: a packet gets three appends fewer per cell.
    char head[11] = {char(tag)};
    out.append(head, std::size_t(putVarint(head + 1, bytes.size()) - head));
    out.append(bytes);
}

/// Reads forward through a buffer, refusing to run past its end.
class Reader
{
public:
    explicit Reader(std::string_view data)
        : m_data(data)
    {}

    // m_pos never passes m_data.size(), because every advance goes through need.
    bool atEnd() const { return m_pos == m_data.size(); }

    unsigned char byte()
    {
        need(1);
        return static_cast<unsigned char>(m_data[m_pos++]);
    }

    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        // Shifts 0, 7 … 63 allow ten bytes; a tenth byte that still has its continuation bit
        // throws instead of reading on.
        for (int shift = 0; shift < 64; shift += 7) {
            const unsigned char b = byte();
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw Error("Malformed packet: a number is too long");
    }

    // Copies the bytes out of the packet buffer into an owned string.
    std::string bytes() { return std::string(span(varint())); }

    /// Skips a length-prefixed run of bytes.
    void skipBytes() { span(varint()); }

    /// Skips `n` bytes.
    void skip(std::size_t n) { span(n); }

    std::size_t pos() const { return m_pos; }

    double float64()
    {
        need(8);
        std::uint64_t bits = 0;
        // Bytes are folded from the last to the first, so the byte at m_pos ends up least
        // significant. This matches the little-endian order appendFloat writes, whatever the
        // host's order.
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | static_cast<unsigned char>(m_data[m_pos + std::size_t(i)]);
        m_pos += 8;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

private:
    void need(std::uint64_t n) const
    {
        // Compared with the remaining size, so a huge length from a corrupt varint cannot overflow
        // m_pos + n.
        if (n > m_data.size() - m_pos)
            throw Error("Malformed packet: the row data ends early");
    }

    std::string_view span(std::uint64_t n)
    {
        need(n);
        // The view points into the caller's buffer, not into a copy.
        const std::string_view s = m_data.substr(m_pos, std::size_t(n));
        m_pos += std::size_t(n);
        return s;
    }

    std::string_view m_data;
    std::size_t m_pos = 0;
};

ko::Value readValue(Reader &r)
{
    switch (r.byte()) {
    case TagNull:
        return {};
    case TagInt: {
        const std::uint64_t z = r.varint();
        // Zig-zag decoding: the low bit is the sign, and ~(z & 1) + 1 is either 0 or all ones. z =
        // 3 gives 1 ^ ~0 = -2, and z = 2 gives 1.
        return ko::Value(std::int64_t((z >> 1) ^ (~(z & 1) + 1)));
    }
    case TagFloat:
        return ko::Value(r.float64());
    case TagFalse:
        return ko::Value(false);
    case TagTrue:
        return ko::Value(true);
    case TagText:
        return ko::Value(r.bytes());
    case TagBlob:
        return ko::Value(ko::Bytes{r.bytes()});
    case TagDateTime:
        return ko::Value(ko::DateTime{r.bytes()});
    case TagPendingBlob:
        return ko::Value(ko::PendingBlob{});
    default:
        throw Error("Malformed packet: unknown value tag");
    }
}

/// Passes over one cell without building its value, checking it all the same.
void skipValue(Reader &r)
{
    // Handles every tag readValue accepts with the same payload size, so splitRows rejects exactly
    // what decode would.
    switch (r.byte()) {
    case TagNull:
    case TagFalse:
    case TagTrue:
    case TagPendingBlob:
        return;
    case TagInt:
        r.varint();
        return;
    case TagFloat:
        r.skip(8);
        return;
    case TagText:
    case TagBlob:
    case TagDateTime:
        r.skipBytes();
        return;
    default:
        throw Error("Malformed packet: unknown value tag");
    }
}

// The product is taken in 64 bits, where two int counts cannot overflow. With zero rows or columns
// it passes, and the caller's end-of-data check then requires an empty buffer.
void checkCounts(std::string_view data, int rowCount, int columnCount)
{
    if (rowCount < 0 || columnCount < 0)
        throw Error("Malformed packet: negative row or column count");
    // Every cell takes at least one byte, so the counts cannot claim more than the data holds.
    if (std::uint64_t(rowCount) * std::uint64_t(columnCount) > data.size())
        throw Error("Malformed packet: more cells announced than sent");
}

} // namespace

void RowCodec::appendValue(std::string &out, const ko::Value &v)
{
    // The kinds are tested in this order; a value of none of them is written as a pending blob.
    if (v.isNull())
        appendNull(out);
    else if (v.isBool())
        appendBool(out, v.toBool());
    else if (v.isInt())
        appendInt(out, v.toInt());
    else if (v.isDouble())
        appendFloat(out, v.toDouble());
    else if (v.isText())
        appendBytes(out, TagText, v.text());
    else if (v.isBytes())
        appendBytes(out, TagBlob, v.bytes().data);
    else if (v.isDateTime())
        appendBytes(out, TagDateTime, v.dateTime().text);
    else
        appendPendingBlob(out);
}

void RowCodec::appendNull(std::string &out)
{
    out += char(TagNull);
}

void RowCodec::appendBool(std::string &out, bool v)
{
    out += char(v ? TagTrue : TagFalse);
}

void RowCodec::appendInt(std::string &out, std::int64_t n)
{
    char buf[11] = {char(TagInt)};
    // Zig-zag encoding: n >> 63 spreads the sign over all bits. So -2 becomes …FFFC ^ …FFFF = 3,
    // and 1 becomes 2; small numbers of either sign take one byte.
    const char *end = putVarint(buf + 1, (std::uint64_t(n) << 1) ^ std::uint64_t(n >> 63));
    out.append(buf, std::size_t(end - buf));
}

void RowCodec::appendFloat(std::string &out, double d)
{
    std::uint64_t bits;
    // memcpy takes the double's bit pattern without an aliasing cast.
    std::memcpy(&bits, &d, sizeof bits);
    char bytes[9] = {char(TagFloat)};
    for (int i = 0; i < 8; ++i)
        bytes[i + 1] = char((bits >> (8 * i)) & 0xFF);
    out.append(bytes, sizeof bytes);
}

void RowCodec::appendText(std::string &out, std::string_view v)
{
    appendBytes(out, TagText, v);
}

void RowCodec::appendDateTime(std::string &out, std::string_view v)
{
    appendBytes(out, TagDateTime, v);
}

void RowCodec::appendBlob(std::string &out, std::string_view v)
{
    appendBytes(out, TagBlob, v);
}

void RowCodec::appendPendingBlob(std::string &out)
{
    out += char(TagPendingBlob);
}

std::vector<std::vector<ko::Value>> RowCodec::decode(std::string_view data, int rowCount,
                                                     int columnCount)
{
    // Rejects impossible counts before any memory is reserved for them.
    checkCounts(data, rowCount, columnCount);
    Reader r(data);
    std::vector<std::vector<ko::Value>> rows;
    rows.reserve(std::size_t(rowCount));
    for (int i = 0; i < rowCount; ++i) {
        std::vector<ko::Value> row;
        row.reserve(std::size_t(columnCount));
        for (int c = 0; c < columnCount; ++c)
            row.push_back(readValue(r));
        rows.push_back(std::move(row));
    }
    // Bytes left over mean the counts and the data disagree.
    if (!r.atEnd())
        throw Error("Malformed packet: data left after the last row");
    return rows;
}

std::vector<std::string_view> RowCodec::splitRows(std::string_view data, int rowCount,
                                                  int columnCount)
{
    checkCounts(data, rowCount, columnCount);
    Reader r(data);
    std::vector<std::string_view> rows;
    rows.reserve(std::size_t(rowCount));
    for (int i = 0; i < rowCount; ++i) {
        const std::size_t start = r.pos();
        for (int c = 0; c < columnCount; ++c)
            skipValue(r);
        // The views point into `data`, which must outlive the returned rows.
        rows.push_back(data.substr(start, r.pos() - start));
    }
    if (!r.atEnd())
        throw Error("Malformed packet: data left after the last row");
    return rows;
}

ko::Value RowCodec::cellAt(std::string_view row, std::size_t index)
{
    Reader r(row);
    // A row with fewer than index + 1 cells ends in a Reader throw, not a null.
    for (std::size_t c = 0; c < index; ++c)
        skipValue(r);
    return readValue(r);
}

void RowCodec::cellOffsets(std::string_view row, std::vector<std::size_t> &offsets)
{
    offsets.clear();
    Reader r(row);
    // An empty row leaves `offsets` empty.
    while (!r.atEnd()) {
        offsets.push_back(r.pos());
        skipValue(r);
    }
}

void RowCodec::cellOffsetsUpTo(std::string_view row, std::vector<std::size_t> &offsets,
                               std::size_t index)
{
    // Already known: offsets[index] is the start of the wanted cell.
    if (offsets.size() > index)
        return;
    const std::size_t start = offsets.empty() ? 0 : offsets.back();
    // An offset past this row's end can only come from a different row.
    if (start > row.size())
        throw Error("Malformed packet: a cell lies past its row");
    Reader r(row.substr(start));
    // The last known cell is skipped, not recorded again. Example: offsets {0, 3} with index 3
    // starts reading at 3, skips that cell, then records the next starts until four entries exist
    // or the row ends.
    if (!offsets.empty())
        skipValue(r); // the last cell known
    while (offsets.size() <= index && !r.atEnd()) {
        // Reader positions count from the substring, so start is added back.
        offsets.push_back(start + r.pos());
        skipValue(r);
    }
}

std::vector<ko::Value> RowCodec::decodeRow(std::string_view row)
{
    Reader r(row);
    std::vector<ko::Value> cells;
    // The cell count comes from the bytes themselves, not from a column count.
    while (!r.atEnd())
        cells.push_back(readValue(r));
    return cells;
}

} // namespace ko::wire
