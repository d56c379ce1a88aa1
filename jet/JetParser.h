#pragma once

#include "jet/JetAst.h"
#include "jet/JetTokenizer.h"

#include <string_view>
#include <vector>

namespace ko::jet {

/// Builds the parsed form of one Jet statement from its tokens. Throws ko::SqlError naming
/// the position of what it cannot read; nesting is limited so that no input exhausts the stack.
class JetParser
{
public:
    explicit JetParser(std::string_view text);

    ast::Statement parseStatement();

private:
    const Token &peek(std::size_t ahead = 0) const;
    const Token &take();
    bool acceptWord(std::string_view word);
    bool acceptSymbol(std::string_view symbol);
    void expectWord(std::string_view word);
    void expectSymbol(std::string_view symbol);
    void expectClose(std::size_t openOffset);
    [[noreturn]] void fail(const std::string &what, const Token &at) const;
    [[noreturn]] void unexpected(const Token &at) const;
    std::string name(const Token &t) const;
    bool isName(const Token &t) const;
    void enter();
    void leave() { --m_depth; }
    void checkHeight(int height, std::size_t offset) const;
    /// Sets the node's height from its children, refusing a tree grown too deep.
    ast::ExprPtr measured(ast::ExprPtr e) const;
    void measure(ast::FromItem &f, std::size_t offset) const;
    void measure(ast::Select &s, std::size_t offset) const;
    static std::size_t countTables(const ast::FromItem &f);

    std::unique_ptr<ast::Query> parseQuery();
    std::unique_ptr<ast::Select> parseSelect();
    std::unique_ptr<ast::Select> parseBranch();
    void parseSelectHead(ast::Select &s);
    ast::SelectItem parseSelectItem();
    std::vector<ast::OrderItem> parseOrderBy();
    ast::FromPtr parseJoin();
    ast::FromPtr parseSource();
    std::string parseAlias(bool required);
    ast::Statement parseInsert();
    ast::Statement parseUpdate();
    ast::Statement parseDelete();

    ast::ExprPtr parseExpr();
    ast::ExprPtr parseBinaryLevel(int level);
    ast::ExprPtr parseNot();
    ast::ExprPtr parseComparison();
    ast::ExprPtr parseUnary();
    ast::ExprPtr parsePower();
    ast::ExprPtr parsePrimary();
    ast::ExprPtr parseNameExpr();
    ast::ExprPtr parseFunction(const Token &nameToken);
    ast::ExprPtr parseIn(ast::ExprPtr left, bool negated);

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace ko::jet
