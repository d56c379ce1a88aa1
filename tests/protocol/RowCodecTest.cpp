#include "protocol/RowCodec.h"
#include "shared/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using ko::Value;
using ko::wire::RowCodec;

namespace {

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
    const std::vector<std::vector<Value>> rows = {
            {Value(), Value(std::int64_t(0)), Value(std::int64_t(-1)),
             Value(std::numeric_limits<std::int64_t>::min()),
             Value(std::numeric_limits<std::int64_t>::max()), Value(3.25), Value(-0.0),
             Value(1e300)},
            {Value(true), Value(false), Value(""), Value("客户 \"A\"\n"),
             Value(ko::Bytes{std::string("\0\xff", 2)}), Value(ko::DateTime{"2024-05-01 00:00:00"}),
             Value(ko::PendingBlob{}), Value(std::string(300, 'x'))},
    };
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
    }
}

TEST(RowCodecTest, RandomBytesNeverCrashTheDecoder)
{
    std::mt19937 random(42);
    for (int i = 0; i < 2000; ++i) {
        std::string data(random() % 64, '\0');
        for (char &c : data)
            c = char(random() % 10); // mostly valid tags, so decoding gets deep
        try {
            RowCodec::decode(data, int(random() % 8), int(random() % 8));
        } catch (const ko::Error &) {
        }
    }
}

} // namespace
