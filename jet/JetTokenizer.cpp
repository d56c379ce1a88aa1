/*
 * Splits Jet SQL text into tokens. The anonymous Scanner walks the text once and picks each
 * token's kind from its first character, recording its offset, its raw text and, for quoted forms,
 * the unquoted value. Malformed input throws SqlError with a one-based position. The two public
 * entry points differ only in whether tokens that are not significant (per Token::isSignificant)
 * are dropped. Each result ends with a default token whose offset is the text length. Word
 * comparisons fold ASCII case only.
 */
#include "jet/JetTokenizer.h"

#include "shared/Error.h"

namespace ko::jet {

namespace {

// Only A–Z are folded; bytes of multibyte characters pass unchanged, so caseless matching never
// covers non-ASCII letters.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isIdentStart(unsigned char c)
{
    // Every byte 0x80 or above counts as a name byte, so UTF-8 letters join identifiers without
    // being decoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isIdentChar(unsigned char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string position(std::size_t offset)
{
    // Offsets are zero-based and messages one-based: offset 4 gives " at position 5".
    return " at position " + std::to_string(offset + 1);
}

class Scanner
{
public:
    Scanner(std::string_view text, bool significantOnly)
        : m_text(text)
        , m_significantOnly(significantOnly)
    {}

    std::vector<Token> run()
    {
        // SQLite would stop reading at a NUL byte, so none may reach it
        if (const auto nul = m_text.find('\0'); nul != std::string_view::npos)
            throw SqlError("The query text contains a NUL character" + position(nul));
        std::vector<Token> out;
        // Each call to next() consumes at least one character or throws, so the loop always ends.
        while (m_pos < m_text.size()) {
            Token t = next();
            if (!m_significantOnly || t.isSignificant())
                out.push_back(std::move(t));
        }
        // The closing token keeps its default kind and has no text; its offset points just past
        // the last character.
        Token end;
        end.offset = m_text.size();
        out.push_back(end);
        return out;
    }

private:
    // Reads past the end yield NUL. Because run() rejects NUL in the text, a NUL here can only
    // mean the end of the text.
    char at(std::size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    Token make(TokenKind kind, std::size_t start, std::string value = {})
    {
        Token t;
        t.kind = kind;
        t.offset = start;
        t.text = m_text.substr(start, m_pos - start);
        t.value = std::move(value);
        return t;
    }

    Token next()
    {
        const std::size_t start = m_pos;
        const char c = m_text[m_pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            while (m_pos < m_text.size()
                   && std::string_view(" \t\r\n\f\v").find(m_text[m_pos]) != std::string_view::npos)
                ++m_pos;
            return make(TokenKind::Whitespace, start);
        }
        // A line comment stops before its newline, which then becomes a whitespace token. A
        // comment that runs to the end of the text is accepted.
        if (c == '-' && at(m_pos + 1) == '-') {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                ++m_pos;
            return make(TokenKind::Comment, start);
        }
        if (c == '/' && at(m_pos + 1) == '*') {
            const std::size_t close = m_text.find("*/", m_pos + 2);
            if (close == std::string_view::npos)
                throw SqlError("Unterminated comment" + position(start));
            m_pos = close + 2;
            return make(TokenKind::Comment, start);
        }
        // Double quotes make a string literal, like single quotes. Only backquotes and brackets
        // make quoted names.
        if (c == '\'' || c == '"')
            return quoted(c, TokenKind::String, "string literal");
        if (c == '`')
            return quoted(c, TokenKind::QuotedName, "quoted name");
        if (c == '[')
            return bracketed();
        if (c == '#')
            return date();
        if (isDigit(c) || (c == '.' && isDigit(at(m_pos + 1))))
            return number();
        if (isIdentStart(static_cast<unsigned char>(c))) {
            while (m_pos < m_text.size() && isIdentChar(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
            return make(TokenKind::Identifier, start);
        }
        return symbol();
    }

    Token quoted(char quote, TokenKind kind, const char *what)
    {
        const std::size_t start = m_pos++;
        std::string value;
        for (;;) {
            if (m_pos >= m_text.size())
                throw SqlError(std::string("Unterminated ") + what + position(start));
            const char c = m_text[m_pos++];
            if (c != quote) {
                value += c;
                continue;
            }
            // A quote followed by another quote adds one quote and the scan continues. For
            // example, 'it''s' gives the value it's, while '' gives an empty string.
            if (at(m_pos) != quote)
                break;
            value += quote; // a doubled quote stands for one
            ++m_pos;
        }
        // An empty string literal is allowed, but an empty backquoted name is not.
        if (kind == TokenKind::QuotedName && value.empty())
            throw SqlError("Empty quoted name" + position(start));
        return make(kind, start, std::move(value));
    }

    Token bracketed()
    {
        const std::size_t start = m_pos;
        // Brackets have no escape, so the first ']' closes the name. A '[' inside is rejected
        // instead.
        const std::size_t close = m_text.find(']', m_pos + 1);
        if (close == std::string_view::npos)
            throw SqlError("Unterminated bracketed name" + position(start));
        std::string value(m_text.substr(start + 1, close - start - 1));
        if (value.empty())
            throw SqlError("Empty bracketed name" + position(start));
        if (value.find('[') != std::string::npos)
            throw SqlError("Invalid bracketed name" + position(start));
        m_pos = close + 1;
        return make(TokenKind::QuotedName, start, std::move(value));
    }

    Token date()
    {
        const std::size_t start = m_pos;
        const std::size_t close = m_text.find('#', m_pos + 1);
        if (close == std::string_view::npos)
            throw SqlError("Unterminated date literal" + position(start));
        m_pos = close + 1;
        // The text between the hashes is kept unchecked as the value. For example, ## gives an
        // empty value.
        return make(TokenKind::Date, start,
                    std::string(m_text.substr(start + 1, close - start - 1)));
    }

    Token number()
    {
        const std::size_t start = m_pos;
        while (isDigit(at(m_pos)))
            ++m_pos;
        // A trailing dot is accepted, so "1." is a number. A leading-dot form such as ".5" comes
        // in through the check in next().
        if (at(m_pos) == '.') {
            ++m_pos;
            while (isDigit(at(m_pos)))
                ++m_pos;
        }
        // The exponent is taken only when digits follow. In "1e" or "1e+", the 'e' is left unread,
        // and the check below then throws.
        if (lowerAscii(at(m_pos)) == 'e') {
            std::size_t p = m_pos + 1;
            if (at(p) == '+' || at(p) == '-')
                ++p;
            if (isDigit(at(p))) {
                m_pos = p;
                while (isDigit(at(m_pos)))
                    ++m_pos;
            }
        }
        // Digits glued to letters, as in "12abc", are rejected rather than split into a number and
        // a name.
        if (isIdentStart(static_cast<unsigned char>(at(m_pos))))
            throw SqlError("Malformed number" + position(start));
        return make(TokenKind::Number, start);
    }

    Token symbol()
    {
        const std::size_t start = m_pos;
        const char c = m_text[m_pos++];
        const char n = at(m_pos);
        // The only two-character operators are "<>", "<=" and ">=". "!" is a single operator, so
        // "!=" scans as two tokens.
        switch (c) {
        case '<':
            if (n == '>' || n == '=')
                ++m_pos;
            return make(TokenKind::Operator, start);
        case '>':
            if (n == '=')
                ++m_pos;
            return make(TokenKind::Operator, start);
        case '=':
        case '+':
        case '-':
        case '*':
        case '/':
        case '\\':
        case '^':
        case '&':
        case '!':
            return make(TokenKind::Operator, start);
        case '(':
        case ')':
        case ',':
        case ';':
        case '.':
            return make(TokenKind::Punctuation, start);
        case '?':
            return make(TokenKind::Parameter, start);
        default:
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        // Printable characters appear quoted; others appear as their byte code. For example, a
        // control byte 0x01 is shown as "code 1".
        const std::string shown = (u >= 0x20 && u < 0x7f) ? "'" + std::string(1, c) + "'"
                                                          : "code " + std::to_string(u);
        throw SqlError("Unexpected character " + shown + position(start));
    }

    std::string_view m_text;
    bool m_significantOnly = false;
    std::size_t m_pos = 0;
};

} // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // Texts of different byte lengths never match, because folding never changes the length.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool Token::isWord(std::string_view word) const
{
    return kind == TokenKind::Identifier && equalsIgnoreCase(text, word);
}

bool Token::isSymbol(std::string_view symbol) const
{
    return (kind == TokenKind::Operator || kind == TokenKind::Punctuation) && text == symbol;
}

std::vector<Token> JetTokenizer::tokenize(std::string_view text)
{
    return Scanner(text, false).run();
}

std::vector<Token> JetTokenizer::significantTokens(std::string_view text)
{
    return Scanner(text, true).run(); // no copy of every token: a text may hold a million
}

} // namespace ko::jet
