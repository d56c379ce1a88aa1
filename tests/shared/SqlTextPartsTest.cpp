/*
 * Table-driven checks of the SQL text helpers. They cover the conditional expression written for
 * each dialect, splitting text on a separator, zero-padding a number, and padding or cutting every
 * run of digits in a text. Each case pairs an input with its exact expected string.
 */
#include "shared/sql/SqlLiterals.h"
#include "shared/sql/TextParts.h"

#include <gtest/gtest.h>

using namespace ko::sql;

namespace {

TEST(IifOrCaseTest, WritesTheDialectsFormWithQuotedTexts)
{
    struct Case
    {
        Dialect dialect;
        const char *trueText;
        const char *falseText;
        const char *expected;
    };
    // Both dialects quote texts with single quotes and double any quote inside. A lone "'" becomes
    // "''''", and "a''b" becomes 'a''''b'.
    const Case cases[] = {
            {Dialect::Jet, "是", "否", "iif(YWYBZ,'是','否') as aYWYBZ"},
            {Dialect::SqlServer, "是", "否", "case YWYBZ when 1 then '是' else '否' end as aYWYBZ"},
            {Dialect::Jet, "it's", "", "iif(YWYBZ,'it''s','') as aYWYBZ"},
            {Dialect::SqlServer, "'", "a''b",
             "case YWYBZ when 1 then '''' else 'a''''b' end as aYWYBZ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(IifOrCase(c.dialect, "YWYBZ", c.trueText, c.falseText, "aYWYBZ"), c.expected);
    }
}

TEST(SplitTextTest, KeepsEmptyPartsButNotAnEmptyLastOne)
{
    using Parts = std::vector<std::string>;
    struct Case
    {
        const char *text;
        const char *separator;
        Parts parts;
    };
    // Empty parts between separators are kept, and only a trailing empty part is dropped. ";"
    // therefore gives one empty part, while "x||y||" gives just x and y.
    const Case cases[] = {
            {"a;;b;", ";", {"a", "", "b"}}, {"abc", ";", {"abc"}},           {";", ";", {""}},
            {"x||y||", "||", {"x", "y"}},   {"1,2,3", ",", {"1", "2", "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = SplitText(c.text, c.separator);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(*parts, c.parts);
    }
    // An empty text or an empty separator gives no value at all, not an empty list.
    EXPECT_FALSE(SplitText("", ";").has_value());
    EXPECT_FALSE(SplitText("a;b", "").has_value());
}

TEST(PaddingTest, PadNumberFillsWithZerosAndNeverCuts)
{
    struct Case
    {
        int width;
        std::int64_t n;
        const char *expected;
    };
    // A number longer than the width keeps all its digits, and width 0 adds nothing.
    const Case cases[] = {{4, 7, "0007"}, {2, 123, "123"}, {4, 1234, "1234"}, {0, 5, "5"}};
    for (const Case &c : cases)
        EXPECT_EQ(PadNumber(c.width, c.n), c.expected) << c.n << " to width " << c.width;
}

TEST(PaddingTest, PadDigitRunsPadsOrCutsEveryRunOfDigits)
{
    struct Case
    {
        const char *text;
        int width;
        const char *expected;
    };
    // A run longer than the width keeps its last digits, and a shorter run gains leading zeros.
    // "X99999Y1" at width 2 becomes "X99Y01". Other characters, including multibyte ones, pass
    // through unchanged.
    const Case cases[] = {
            {"12345", 4, "2345"},
            {"7", 4, "0007"},
            {"A1-23b", 3, "A001-023b"},
            {"ab", 4, "ab"},
            {"", 4, ""},
            {"X99999Y1", 2, "X99Y01"},
            {"12", 5, "00012"},
            {"年3月12日", 2, "年03月12日"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadDigitRuns(c.text, c.width), c.expected) << c.text << " to width " << c.width;
}

} // namespace
