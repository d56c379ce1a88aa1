/*
 * Checks the Jet tokenizer in four ways. Joining every token's text must give back the input
 * exactly, whitespace and comments included. significantTokens must decode literals and quoted
 * names. Two-character operators must stay single tokens. Malformed text must throw SqlError
 * naming the position.
 */
#include "jet/JetTokenizer.h"
#include "shared/Error.h"

#include <gtest/gtest.h>

namespace ko::jet {
namespace {

std::string joinedText(const std::vector<Token> &tokens)
{
    std::string out;
    for (const auto &t : tokens)
        out += t.text;
    return out;
}

TEST(JetTokenizer, ReproducesTheInputExactly)
{
    // The inputs mix comments, doubled quotes, dates, backticks, leading-dot numbers and non-ASCII
    // names, so that no character may be dropped or altered.
    const char *inputs[] = {
            "select [Name With Space], \"a\"\"b\" from KH -- comment\nwhere x<>1",
            "  select /* c */ 'it''s' & #2024-05-01# ,1.5e3,.5 from `T`\t;",
            "select K.MC,a.* from (KH K left outer join DQ D on K.DQID=D.ID)",
            "select '中文 [x] #y#' as 名称 from 表",
    };
    for (const char *in : inputs)
        EXPECT_EQ(joinedText(JetTokenizer::tokenize(in)), in);
}

TEST(JetTokenizer, DecodesLiteralsAndNames)
{
    struct Case
    {
        const char *input;
        TokenKind kind;
        const char *value;
    };
    const Case cases[] = {
            {"'it''s'", TokenKind::String, "it's"},
            {"\"a\"\"b\"", TokenKind::String, "a\"b"},
            {"'select [x] -- #1#'", TokenKind::String, "select [x] -- #1#"},
            {"[Order Items]", TokenKind::QuotedName, "Order Items"},
            {"`Order Items`", TokenKind::QuotedName, "Order Items"},
            {"#5/1/2024#", TokenKind::Date, "5/1/2024"},
    };
    for (const auto &c : cases) {
        // Each lone literal must yield exactly two significant tokens, with the literal first.
        const auto tokens = JetTokenizer::significantTokens(c.input);
        ASSERT_EQ(tokens.size(), 2u) << c.input;
        EXPECT_EQ(tokens[0].kind, c.kind) << c.input;
        // Doubled quotes collapse to one, and brackets, backticks and hash signs are removed.
        EXPECT_EQ(tokens[0].value, c.value) << c.input;
    }
}

TEST(JetTokenizer, ReadsTwoCharacterOperatorsAsOne)
{
    const auto tokens = JetTokenizer::significantTokens("a<>b<=c>=d&e");
    std::vector<std::string> ops;
    for (const auto &t : tokens)
        if (t.kind == TokenKind::Operator)
            ops.emplace_back(t.text);
    EXPECT_EQ(ops, (std::vector<std::string>{"<>", "<=", ">=", "&"}));
}

TEST(JetTokenizer, RefusesMalformedTextWithItsPosition)
{
    const std::pair<std::string, std::string> cases[] = {
            {"select 'abc", "Unterminated string literal at position 8"},
            {"select \"abc", "Unterminated string literal at position 8"},
            {"select [abc", "Unterminated bracketed name at position 8"},
            {"select #2024-01-01", "Unterminated date literal at position 8"},
            {"select 1 /* x", "Unterminated comment at position 10"},
            {"select @x", "Unexpected character '@' at position 8"},
            {std::string("select 'a\0b'", 12), "NUL character at position 10"},
    };
    for (const auto &[input, message] : cases) {
        try {
            JetTokenizer::tokenize(input);
            ADD_FAILURE() << "accepted: " << input;
        } catch (const SqlError &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                    << input << " -> " << e.what();
        }
    }
}

} // namespace
} // namespace ko::jet
