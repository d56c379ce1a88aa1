#include "client/forms/MnemonicCode.h"
#include "client/forms/PinyinLevel2.h"
#include "tests/client/QStringPrinter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ko::client;

namespace {

TEST(MnemonicCodeTest, NamesGiveTheInitialsOfTheirFirstFiveCharacters)
{
    struct Case
    {
        const char *text, *code;
    };
    const Case cases[] = {
            {"", ""},
            {"张三丰", "ZSF"},
            {"销售部A1", "XSBA1"},
            {"北京上海广州深圳", "BJSHG"}, // eight characters, five initials
            {"王小明", "WXM"},
            {"欧阳娜娜", "OYNN"},
            {"abc 123", "abc 1"},
            {" 李四", " LS"},              // blanks are copied; the caller trims
            {"亍丌兀丐廿卅丕亘", "CJWGN"}, // the first row of the second level
            {"齄鼢", "ZF"},                // its last row
            {"啊", "A"},                   // the first character of the first level
            {"座", "Z"},                   // its last
            {"ＡＢ", "VV"}, // full-width letters are in GB2312, but no Chinese character
            {"é1", "V1"},
            {"張三", "VS"}, // traditional, outside GB2312
            {"盄x", "Vx"},  // GBK: in the first level's numeric range, but no GB2312 character
            {"😀张", "VZ"},  // four bytes in GB18030: still one character
            {"甲😀乙丙丁戊", "JVYBD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MnemonicCode(QString::fromUtf8(c.text)), QString::fromUtf8(c.code));
    }
}

TEST(MnemonicCodeTest, InitialsOfBothLevelsAndTheirBoundaries)
{
    struct Case
    {
        int code;
        char initial;
    };
    const Case cases[] = {
            {0xB0A1, 'A'}, {0xB0C4, 'A'}, {0xB0C5, 'B'}, {0xD5C5, 'Z'}, // 啊, last A, 芭, 张
            {0xC8FD, 'S'}, {0xD7F9, 'Z'},                               // 三, 座
            {0xD7FA, 'V'}, {0xD7FE, 'V'},                               // empty places
            {0xD8A1, 'C'}, {0xD8A2, 'J'}, {0xD8A8, 'G'}, {0xF7FE, 'Z'}, // 亍 丌 亘 齄
            {0xD8A0, 'V'}, {0xD8FF, 'V'}, {0xD900, 'V'}, {0xD9A0, 'V'}, // outside the columns
            {0xB140, 'V'}, {0xF8A1, 'V'}, {0xA3C1, 'V'}, {0x0041, 'V'}, {-1, 'V'}, {0x10000, 'V'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PinyinInitial(c.code), c.initial);
    }
}

TEST(MnemonicCodeTest, EveryBytePairGivesALetter)
{
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char initial = PinyinInitial(first * 256 + second);
            ASSERT_TRUE(initial >= 'A' && initial <= 'Z') << first << "," << second;
            const bool gbColumn = second >= 0xA1 && second <= 0xFE;
            const bool chinese = gbColumn && first >= 0xB0 && first <= 0xF7
                                 && !(first == 0xD7 && second > 0xF9);
            ASSERT_EQ(initial == 'V', !chinese) << std::hex << first << "," << second;
        }
    }
}

TEST(MnemonicCodeTest, SecondLevelTableHoldsOneLetterPerCharacter)
{
    ASSERT_EQ(std::strlen(PinyinLevel2Initials), std::size_t(PinyinLevel2Size));
    EXPECT_EQ(PinyinLevel2Size, 3008);
    EXPECT_EQ(std::string(PinyinLevel2Initials, 8), "CJWGNSPG");
    for (int i = 0; i < PinyinLevel2Size; ++i) {
        const char c = PinyinLevel2Initials[i];
        // No pinyin syllable starts with I, U or V.
        ASSERT_TRUE(c >= 'A' && c <= 'Z' && c != 'I' && c != 'U' && c != 'V') << i;
    }
}

} // namespace
