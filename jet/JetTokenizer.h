#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ko::jet {

enum class TokenKind {
    Whitespace,
    Comment,
    Identifier, ///< plain name or keyword
    QuotedName, ///< [bracketed] or `back-quoted` name; value holds the name
    String,     ///< '…' or "…"; value holds the text with doubled quotes undone
    Date,       ///< #…#; value holds the text between the hashes
    Number,
    Operator,    ///< = <> < <= > >= + - * / \ ^ & !
    Punctuation, ///< ( ) , ; .
    Parameter,   ///< ?
    End,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string_view text; ///< exactly as written, so that concatenating all tokens gives the input
    std::string value;     ///< decoded content of names, strings and dates
    std::size_t offset = 0;

    bool isSignificant() const
    {
        return kind != TokenKind::Whitespace && kind != TokenKind::Comment;
    }
    /// A plain identifier spelled `word`, without regard to letter case.
    bool isWord(std::string_view word) const;
    bool isSymbol(std::string_view symbol) const;
};

/// Splits a Jet query text into tokens. Throws ko::SqlError for unterminated literals and
/// characters that have no meaning in the dialect.
class JetTokenizer
{
public:
    /// All tokens, whitespace and comments included, followed by one End token.
    static std::vector<Token> tokenize(std::string_view text);
    /// Only the tokens the parser needs (no whitespace or comments), followed by End.
    static std::vector<Token> significantTokens(std::string_view text);
};

/// Case-insensitive ASCII comparison.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace ko::jet
