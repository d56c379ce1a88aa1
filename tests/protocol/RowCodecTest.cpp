/*
 * Tests the row codec, which writes cells one value at a time with appendValue and reads a whole
 * buffer back. decode reads the buffer, and splitRows cuts it into per-row views; both are given
 * the row and column counts from outside. Within one row, decodeRow, cellAt, cellOffsets and
 * cellOffsetsUpTo read single cells or their byte offsets. The tests check round trips of each
 * value kind, that malformed or short input throws ko::Error, and that splitRows accepts exactly
 * the inputs decode accepts.
 */
#include "protocol/RowCodec.h"
#include "shared/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using ko::Value;
using ko::wire::RowCodec;

namespace {

// Rows are concatenated with no separator or count, so a reader must be told how many rows and
// columns to expect.
std::string encode(const std::vector<std::vector<Value>> &rows)
{
    std::string out;
    for (const auto &row : rows)
        for (const Value &v : row)
            RowCodec::appendValue(out, v);
    return out;
}

TEST(RowCodecTest, EveryKindOfValueSurvivesTheRoundTrip)
{
    // Covers both int64 extremes, negative zero, booleans, and empty and multibyte text with
    // quotes and a newline. It also covers bytes containing a zero, a DateTime, a PendingBlob and
    // a 300-character text.
    const std::vector<std::vector<Value>> rows = {
            {Value(), Value(std::int64_t(0)), Value(std::int64_t(-1)),
             Value(std::numeric_limits<std::int64_t>::min()),
             Value(std::numeric_limits<std::int64_t>::max()), Value(3.25), Value(-0.0),
             Value(1e300)},
            {Value(true), Value(false), Value(""), Value("客户 \"A\"\n"),
             Value(ko::Bytes{std::string("\0\xff", 2)}), Value(ko::DateTime{"2024-05-01 00:00:00"}),
             Value(ko::PendingBlob{}), Value(std::string(300, 'x'))},
    };
    // 2 rows of 8 cells each, matching the table above.
    const auto decoded = RowCodec::decode(encode(rows), 2, 8);
    EXPECT_EQ(decoded, rows);
}

TEST(RowCodecTest, MalformedDataIsRefused)
{
    const std::string good = encode({{Value("abc"), Value(std::int64_t(300))}});
    struct Case
    {
        const char *what;
        std::string data;
        int rows, columns;
    };
    // Each case must fail in both decode and splitRows. "more cells announced than sent" asks for
    // a million by a million cells from two. "bytes left over" appends a byte after a whole row,
    // so reading must consume the buffer exactly. A negative row count is refused rather than
    // treated as zero.
    const Case cases[] = {
            {"truncated text", good.substr(0, 3), 1, 2},
            {"truncated number", good.substr(0, good.size() - 1), 1, 2},
            {"unknown tag", std::string("\x2a"), 1, 1},
            {"more cells announced than sent", good, 1000000, 1000000},
            {"bytes left over", good + "x", 1, 2},
            {"negative count", good, -1, 2},
            {"huge length", std::string("\x05\xff\xff\xff\xff\xff\xff\xff\xff\x7f"), 1, 1},
            {"endless varint", std::string("\x01") + std::string(12, '\xff'), 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(RowCodec::decode(c.data, c.rows, c.columns), ko::Error);
        EXPECT_THROW(RowCodec::splitRows(c.data, c.rows, c.columns), ko::Error);
    }
}

TEST(RowCodecTest, RowsKeptEncodedGiveBackEveryCell)
{
    const std::vector<std::vector<Value>> rows = {
            {Value(), Value(std::int64_t(-300)), Value(2.5), Value(true), Value("客户"),
             Value(ko::Bytes{std::string("\0\x01", 2)}), Value(ko::DateTime{"2024-05-01 08:00:00"}),
             Value(ko::PendingBlob{})},
            {Value(std::string(200, 'y')), Value(false), Value(""), Value(), Value(-1e-9),
             Value(std::int64_t(1) << 40), Value("x"), Value()},
    };
    const std::string data = encode(rows);
    const auto split = RowCodec::splitRows(data, 2, 8);
    ASSERT_EQ(split.size(), rows.size());
    // The split views must tile the buffer, with no byte dropped or repeated.
    EXPECT_EQ(std::string(split[0]) + std::string(split[1]), data);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(RowCodec::decodeRow(split[r]), rows[r]);
        // Seeded with a stale entry, so cellOffsets must replace the vector's contents rather than
        // append to them.
        std::vector<std::size_t> offsets = {99};
        RowCodec::cellOffsets(split[r], offsets);
        ASSERT_EQ(offsets.size(), rows[r].size());
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            EXPECT_EQ(RowCodec::cellAt(split[r], c), rows[r][c]) << r << "," << c;
            // An offset is where that cell's own encoding starts, so cell 0 of the suffix equals
            // cellAt(c) on the whole row.
            EXPECT_EQ(RowCodec::cellAt(split[r].substr(offsets[c]), 0), rows[r][c])
                    << r << "," << c;
        }
        // Only as far as asked, carried on from where an earlier call stopped.
        struct Step
        {
            std::size_t index, known;
        };
        std::vector<std::size_t> partial;
        // After each step, partial must hold the first `known` offsets. Index 2 yields 3 offsets,
        // and a later index 0 keeps those 3 without shrinking. Indexes 5 and 6 extend the vector
        // to 6 and 7 offsets. Index 99 stops at the row's 8 cells without throwing.
        for (const Step s : {Step{2, 3}, Step{0, 3}, Step{5, 6}, Step{6, 7}, Step{99, 8}}) {
            RowCodec::cellOffsetsUpTo(split[r], partial, s.index);
            EXPECT_EQ(partial, std::vector<std::size_t>(offsets.begin(), offsets.begin() + s.known))
                    << r << " up to " << s.index;
        }
    }
}

TEST(RowCodecTest, ReadingPastARowsCellsIsRefused)
{
    const std::string row = encode({{Value("abc"), Value(std::int64_t(7))}});
    EXPECT_THROW(RowCodec::cellAt(row, 2), ko::Error);
    EXPECT_THROW(RowCodec::decodeRow(row.substr(0, row.size() - 1)), ko::Error);
    std::vector<std::size_t> offsets;
    EXPECT_THROW(RowCodec::cellOffsets(row.substr(0, row.size() - 1), offsets), ko::Error);
    offsets.clear();
    // Asking only up to cell 0 of the truncated row succeeds because that cell is whole. Asking
    // for cell 1 must throw, since the second cell is cut short.
    RowCodec::cellOffsetsUpTo(row.substr(0, row.size() - 1), offsets, 0);
    EXPECT_EQ(offsets, std::vector<std::size_t>{0}) << "the first cell is whole";
    EXPECT_THROW(RowCodec::cellOffsetsUpTo(row.substr(0, row.size() - 1), offsets, 1), ko::Error);
    EXPECT_THROW(RowCodec::cellAt(std::string("\x05\x09"
                                              "ab"),
                                  0),
                 ko::Error);
}

TEST(RowCodecTest, RandomBytesNeverCrashTheDecoder)
{
    // The fixed seed makes the 2000 random inputs the same on each run, so a failure reproduces.
    std::mt19937 random(42);
    for (int i = 0; i < 2000; ++i) {
        std::string data(random() % 64, '\0');
        for (char &c : data)
            c = char(random() % 10); // mostly valid tags, so decoding gets deep
        // Counts from 0 to 7 include shapes with no rows or no columns.
        const int rows = int(random() % 8), columns = int(random() % 8);
        std::vector<std::vector<Value>> decoded;
        bool decodes = true, splits = true;
        try {
            decoded = RowCodec::decode(data, rows, columns);
        } catch (const ko::Error &) {
            decodes = false;
        }
        std::vector<std::string_view> split;
        try {
            split = RowCodec::splitRows(data, rows, columns);
        } catch (const ko::Error &) {
            splits = false;
        }
        // Splitting accepts exactly what decoding accepts, and the split rows decode alike.
        ASSERT_EQ(splits, decodes) << i;
        for (std::size_t r = 0; r < split.size(); ++r)
            EXPECT_EQ(RowCodec::decodeRow(split[r]), decoded[r]);
    }
}

} // namespace
