#include "jet/UnicodeCase.h"

#include <gtest/gtest.h>

namespace ko::jet {
namespace {

TEST(UnicodeCase, MapsTheLettersOfEveryScript)
{
    struct Case
    {
        char32_t upper, lower;
    };
    const Case pairs[] = {
            {U'A', U'a'},
            {U'Ü', U'ü'},
            {U'Ａ', U'ａ'},
            {U'Ω', U'ω'},
            {U'Д', U'д'},
            {U'Ѐ', U'ѐ'},
            {U'Ā', U'ā'},
            {U'Ǆ', U'ǆ'},
            {U'Ա', U'ա'},
            {U'Ⴀ', U'ⴀ'},
            {U'\U00010400', U'\U00010428'}, // Deseret, beyond the basic plane
    };
    for (const auto &[upper, lower] : pairs) {
        EXPECT_EQ(UnicodeCase::lower(upper), lower) << std::uint32_t(upper);
        EXPECT_EQ(UnicodeCase::upper(lower), upper) << std::uint32_t(lower);
        EXPECT_EQ(UnicodeCase::fold(upper), UnicodeCase::fold(lower)) << std::uint32_t(upper);
    }
    // no case: left alone
    for (char32_t c : {U'中', U'1', U'_', U'ß', U'あ', char32_t(0xDC80)})
        EXPECT_EQ(UnicodeCase::fold(c), c) << std::uint32_t(c);
    // foldings without an upper/lower pair of their own
    EXPECT_EQ(UnicodeCase::fold(U'\u212A'), U'k'); // Kelvin sign
    EXPECT_EQ(UnicodeCase::fold(U'ς'), U'σ');
    EXPECT_EQ(UnicodeCase::fold(U'ẞ'), U'ß');
}

TEST(UnicodeCase, OrdersTextsByFoldedCharacters)
{
    struct Case
    {
        const char *a, *b;
        int order;
    };
    const Case cases[] = {
            {"Ünïcode", "ÜNÏCODE", 0},
            {"ａｂｃ", "ＡＢＣ", 0},
            {"apple", "Banana", -1},
            {"éclair", "Émile", -1},
            {"abc", "abcd", -1},
            {"", "", 0},
            {"A_", "AA", -1}, // as NOCASE: '_' sorts before the letters folded to lower case
            {"中文", "中國", 1},
            {"\xC3", "\xC3\x83", 1}, // a stray lead byte is not the
                                     // letter it would start
            {"\xFF", "\xC3\xBF", 1}, // nor the letter of its value
            {"x\x80", "x\x81", -1},
            // texts that part in the middle of a character
            {"x\xC3\x9C", "x\xC3\xBC", 0},
            {"中\xE4\xB8", "中中", 1},
            {"中\xE4\xB8", "中\xE4\xB8\x41", -1}, // stray bytes order by themselves
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnicodeCase::compare(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(UnicodeCase::compare(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

TEST(UnicodeCase, DecodingAndEncodingKeepEveryByte)
{
    const std::string texts[] = {"plain", "Ünïcode 中文 \U0001F600", "bad \xC3 \xFF \xE4\xB8 end",
                                 std::string("nul\0byte", 8)};
    for (const auto &t : texts) {
        std::string back;
        for (std::size_t i = 0; i < t.size();)
            UnicodeCase::encode(UnicodeCase::decode(t, i), back);
        EXPECT_EQ(back, t);
    }
}

} // namespace
} // namespace ko::jet
