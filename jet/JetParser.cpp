/*
 * Parses one Jet SQL statement into the ast types by recursive descent over the significant
 * tokens, which are read once in the constructor. parseStatement is the entry point: it picks
 * SELECT, INSERT, UPDATE or DELETE, and those build queries from UNION branches, selects, FROM
 * joins and expressions through the precedence levels below. The parser keeps three pieces of
 * state: m_pos, the read position; m_depth, the recursion count that enter() raises and leave()
 * lowers; and the heights that measured() and measure() compute bottom-up after each node is
 * complete. Every error is thrown as SqlError with a 1-based position in the query text.
 */
#include "jet/JetParser.h"

#include "jet/JetDateLiteral.h"
#include "shared/Error.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ko::jet {

using namespace ast;

namespace {

// Bounds the parser's own recursion, counted by enter(); maxHeight below bounds the finished tree,
// which can be deeper than the recursion was.
constexpr int maxDepth = 150;
// How deep the parsed tree may grow, operator chains counted: `1+1+…+1` nests one level per
// operator although the parser reads it in a loop, and whatever walks the tree recursively
// (translation, destruction) needs a bound. SQLite refuses expressions nested deeper than 1000
// anyway, and the translation can double the depth.
constexpr int maxHeight = 400;
// SQLite's own limits on result columns, ORDER BY and GROUP BY terms, tables in a join and
// branches of a compound: anything wider could not run anyway, and refusing it here keeps the
// work per statement small.
constexpr std::size_t maxColumns = 2000;
constexpr std::size_t maxTables = 64;
constexpr std::size_t maxBranches = 500;

// Words that end an expression or a source and so can never be a plain column or alias.
constexpr std::array<std::string_view, 43> reservedWords = {
        "select", "from", "where",   "group",  "order",  "by",        "having",      "union",
        "inner",  "left", "right",   "outer",  "join",   "on",        "as",          "set",
        "values", "into", "and",     "or",     "not",    "xor",       "eqv",         "imp",
        "mod",    "like", "between", "in",     "is",     "distinct",  "distinctrow", "top",
        "asc",    "desc", "insert",  "update", "delete", "transform", "pivot",       "parameters",
        "exists", "all",  "percent"};

// Only bare identifiers count as reserved; a quoted name such as [select] never does, so it can
// still name a column or table.
bool isReserved(const Token &t)
{
    if (t.kind != TokenKind::Identifier)
        return false;
    for (auto w : reservedWords)
        if (t.isWord(w))
            return true;
    return false;
}

// Cuts the token text to 40 characters so that a long string literal cannot swamp the error
// message.
std::string shown(const Token &t)
{
    if (t.kind == TokenKind::End)
        return "the end of the query text";
    std::string text(t.text.substr(0, 40));
    return "'" + text + "'";
}

// Does not set a height; callers pass composite nodes through measured() so that their height is
// recorded and checked.
ExprPtr makeExpr(Expr::Kind kind, std::size_t offset, std::string text = {})
{
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->offset = offset;
    e->text = std::move(text);
    return e;
}

ExprPtr makeBinary(std::string op, ExprPtr l, ExprPtr r, std::size_t offset)
{
    auto e = makeExpr(Expr::Kind::Binary, offset, std::move(op));
    e->args.push_back(std::move(l));
    e->args.push_back(std::move(r));
    return e;
}

// Binary levels from loosest to tightest; NOT and comparisons sit between Or/And and &.
struct Level
{
    std::array<std::string_view, 2> ops;
};
constexpr std::array<Level, 10> levels = {{
        {{"imp", ""}},
        {{"eqv", ""}},
        {{"xor", ""}},
        {{"or", ""}},
        {{"and", ""}},
        {{"", ""}}, // NOT, then comparisons
        {{"&", ""}},
        {{"+", "-"}},
        {{"mod", ""}},
        {{"\\", ""}},
}};
// The index of the empty entry in levels: parseBinaryLevel hands this level to parseNot rather
// than scanning for operators.
constexpr int notLevel = 5;

} // namespace

JetParser::JetParser(std::string_view text)
    : m_tokens(JetTokenizer::significantTokens(text))
{}

// The last token acts as a sentinel: looking past the end returns it again.
const Token &JetParser::peek(std::size_t ahead) const
{
    const std::size_t i = m_pos + ahead;
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

// Never advances past the last token, so repeated take() at the end keeps returning it and every
// parse loop still ends on it.
const Token &JetParser::take()
{
    const Token &t = peek();
    if (m_pos < m_tokens.size() - 1)
        ++m_pos;
    return t;
}

bool JetParser::acceptWord(std::string_view word)
{
    if (!peek().isWord(word))
        return false;
    take();
    return true;
}

bool JetParser::acceptSymbol(std::string_view symbol)
{
    if (!peek().isSymbol(symbol))
        return false;
    take();
    return true;
}

void JetParser::expectWord(std::string_view word)
{
    if (!acceptWord(word))
        fail("Expected " + std::string(word) + " but found " + shown(peek()), peek());
}

void JetParser::expectSymbol(std::string_view symbol)
{
    if (!acceptSymbol(symbol))
        fail("Expected '" + std::string(symbol) + "' but found " + shown(peek()), peek());
}

// When the text runs out, the error points at the unclosed '(' and not at the end of the text,
// because the '(' is where the user has to look.
void JetParser::expectClose(std::size_t openOffset)
{
    if (acceptSymbol(")"))
        return;
    if (peek().kind == TokenKind::End)
        throw SqlError("Unbalanced parentheses: '(' at position " + std::to_string(openOffset + 1)
                       + " is never closed");
    fail("Expected ')' but found " + shown(peek()), peek());
}

// Offsets are 0-based and positions 1-based: offset 0 is reported as position 1.
void JetParser::fail(const std::string &what, const Token &at) const
{
    throw SqlError(what + " at position " + std::to_string(at.offset + 1));
}

void JetParser::unexpected(const Token &at) const
{
    // A stray ')' gets its own message so that an unmatched closing parenthesis reads as an
    // imbalance.
    if (at.isSymbol(")"))
        fail("Unbalanced parentheses: unexpected ')'", at);
    if (at.kind == TokenKind::End)
        throw SqlError("Unexpected end of the query text");
    fail("Unexpected " + shown(at), at);
}

// Fails as soon as a node's height goes above 400; a height of exactly 400 is still accepted.
void JetParser::checkHeight(int height, std::size_t offset) const
{
    if (height > maxHeight)
        throw SqlError("The query text is too complex: more than " + std::to_string(maxHeight)
                       + " operations or subqueries nested in one another at position "
                       + std::to_string(offset + 1));
}

// Height is one more than the tallest argument or subquery, so a left-leaning chain `1+1+1` ends
// with height 3 at its root even though it was parsed in a loop.
ExprPtr JetParser::measured(ExprPtr e) const
{
    int h = e->query ? e->query->height : 0;
    for (const auto &a : e->args)
        h = std::max(h, a->height);
    e->height = h + 1;
    checkHeight(e->height, e->offset);
    return e;
}

// A join's height covers both sides, its ON condition and any subquery, so a FROM clause nested
// deeply through joins is bounded like an expression.
void JetParser::measure(FromItem &f, std::size_t offset) const
{
    int h = 0;
    for (const FromItem *child : {f.left.get(), f.right.get()})
        if (child)
            h = std::max(h, child->height);
    if (f.on)
        h = std::max(h, f.on->height);
    if (f.query)
        h = std::max(h, f.query->height);
    f.height = h + 1;
    checkHeight(f.height, offset);
}

// Reads the heights that child nodes already carry, so every item, source and clause must be
// measured before the select itself is.
void JetParser::measure(Select &s, std::size_t offset) const
{
    int h = 0;
    const auto take = [&h](const ExprPtr &e) {
        if (e)
            h = std::max(h, e->height);
    };
    for (const auto &i : s.items)
        take(i.expr);
    for (const auto &f : s.from)
        h = std::max(h, f->height);
    take(s.where);
    for (const auto &g : s.groupBy)
        take(g);
    take(s.having);
    for (const auto &o : s.orderBy)
        take(o.expr);
    s.height = h + 1;
    checkHeight(s.height, offset);
}

// A join counts the tables at its leaves: `a JOIN b ON … JOIN c ON …` counts 3, and a subquery
// source counts as 1 however many tables it reads.
std::size_t JetParser::countTables(const FromItem &f)
{
    return f.kind == FromItem::Kind::Join ? countTables(*f.left) + countTables(*f.right) : 1;
}

bool JetParser::isName(const Token &t) const
{
    return t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Identifier && !isReserved(t));
}

std::string JetParser::name(const Token &t) const
{
    return t.kind == TokenKind::QuotedName ? t.value : std::string(t.text);
}

void JetParser::enter()
{
    if (++m_depth > maxDepth)
        throw SqlError("The query text is nested too deeply");
}

// Exactly one statement is accepted: an optional ';' may follow, and any other token after it
// raises an error.
Statement JetParser::parseStatement()
{
    const Token &first = peek();
    Statement st;
    if (first.isWord("select") || first.isSymbol("(")) {
        st.kind = Statement::Kind::Select;
        st.query = parseQuery();
    } else if (first.isWord("insert")) {
        st = parseInsert();
    } else if (first.isWord("update")) {
        st = parseUpdate();
    } else if (first.isWord("delete")) {
        st = parseDelete();
    } else if (first.isWord("transform")) {
        fail("Crosstab queries (TRANSFORM … PIVOT) are not supported", first);
    } else if (first.isWord("parameters")) {
        fail("PARAMETERS declarations are not supported", first);
    } else if (first.kind == TokenKind::End) {
        throw SqlError("The query text is empty");
    } else {
        fail("Expected SELECT, INSERT, UPDATE or DELETE but found " + shown(first), first);
    }
    acceptSymbol(";");
    if (peek().kind != TokenKind::End) {
        // A second statement keyword gets a clearer message than the generic one unexpected()
        // would give.
        if (peek().isWord("select") || peek().isWord("insert") || peek().isWord("update")
            || peek().isWord("delete"))
            fail("Only one statement is allowed per query text", peek());
        unexpected(peek());
    }
    return st;
}

// unionAll stays one entry shorter than branches: entry i says whether branch i+1 was joined to
// the query with UNION ALL.
std::unique_ptr<Query> JetParser::parseQuery()
{
    enter();
    auto q = std::make_unique<Query>();
    q->branches.push_back(parseBranch());
    while (peek().isWord("union")) {
        // The check comes before the next branch is taken, so 500 branches are accepted and the
        // 501st is refused.
        if (q->branches.size() >= maxBranches)
            fail("Too many UNION branches", peek());
        take();
        q->unionAll.push_back(acceptWord("all"));
        q->branches.push_back(parseBranch());
    }
    // With more than one branch, the ORDER BY read after the last branch sorts the whole union, so
    // it moves from that branch to the query.
    if (q->branches.size() > 1)
        q->orderBy = std::move(q->branches.back()->orderBy);
    int h = 0;
    for (const auto &b : q->branches)
        h = std::max(h, b->height);
    for (const auto &o : q->orderBy)
        h = std::max(h, o.expr->height);
    q->height = h + 1;
    checkHeight(q->height, peek().offset);
    leave();
    return q;
}

// A parenthesized query used as a branch becomes SELECT * FROM (query), so every branch of a union
// is a plain Select.
std::unique_ptr<Select> JetParser::parseBranch()
{
    if (!peek().isSymbol("("))
        return parseSelect();
    // (SELECT …) as a branch: select everything from it
    const std::size_t open = take().offset;
    auto inner = parseQuery();
    expectClose(open);
    auto s = std::make_unique<Select>();
    SelectItem all;
    all.expr = makeExpr(Expr::Kind::Star, open);
    s->items.push_back(std::move(all));
    auto src = std::make_unique<FromItem>();
    src->kind = FromItem::Kind::Subquery;
    src->query = std::move(inner);
    s->from.push_back(std::move(src));
    // An ORDER BY written after the closing parenthesis belongs to this wrapper select.
    if (peek().isWord("order"))
        s->orderBy = parseOrderBy();
    // The source is measured first because measure(*s) reads the source's height.
    measure(*s->from.back(), open);
    measure(*s, open);
    return s;
}

void JetParser::parseSelectHead(Select &s)
{
    // DISTINCT, DISTINCTROW, ALL and TOP are accepted in any order and any number of times; ALL
    // changes nothing.
    for (;;) {
        if (acceptWord("distinct"))
            s.distinct = true;
        else if (acceptWord("distinctrow"))
            s.distinctRow = true;
        else if (acceptWord("all"))
            continue;
        else if (peek().isWord("top")) {
            take();
            const Token &n = take();
            long long value = 0;
            // The whole token must parse as an integer: `TOP 5.5` stops at the '.' and is refused,
            // as is `TOP 0`.
            const auto r = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
            if (n.kind != TokenKind::Number || r.ec != std::errc()
                || r.ptr != n.text.data() + n.text.size() || value < 1)
                fail("TOP expects a positive whole number", n);
            s.top = value;
            s.topPercent = acceptWord("percent");
            // `TOP 150 PERCENT` fails here, while `TOP 150` without PERCENT is accepted.
            if (s.topPercent && value > 100)
                fail("TOP PERCENT cannot exceed 100", n);
        } else
            return;
    }
}

// The clauses are read in a fixed order: select list, FROM, WHERE, GROUP BY, HAVING and ORDER BY.
// A clause out of that order is left unread, and parseStatement then reports it.
std::unique_ptr<Select> JetParser::parseSelect()
{
    const std::size_t at = peek().offset;
    expectWord("select");
    auto s = std::make_unique<Select>();
    parseSelectHead(*s);
    do {
        if (s->items.size() >= maxColumns)
            fail("Too many columns in the select list", peek());
        s->items.push_back(parseSelectItem());
    } while (acceptSymbol(","));
    if (peek().isWord("into"))
        fail("Make-table queries (SELECT … INTO) are not supported", peek());
    if (acceptWord("from")) {
        std::size_t tables = 0;
        do {
            const std::size_t sourceAt = peek().offset;
            s->from.push_back(parseJoin());
            // The table count runs across all comma-separated sources, so `FROM a, b JOIN c ON …`
            // counts 3 against maxTables.
            tables += countTables(*s->from.back());
            if (tables > maxTables)
                throw SqlError("More than " + std::to_string(maxTables)
                               + " tables in one FROM clause at position "
                               + std::to_string(sourceAt + 1));
        } while (acceptSymbol(","));
    }
    if (acceptWord("where"))
        s->where = parseExpr();
    if (acceptWord("group")) {
        expectWord("by");
        do {
            if (s->groupBy.size() >= maxColumns)
                fail("Too many GROUP BY terms", peek());
            s->groupBy.push_back(parseExpr());
        } while (acceptSymbol(","));
    }
    if (acceptWord("having"))
        s->having = parseExpr();
    if (peek().isWord("order"))
        s->orderBy = parseOrderBy();
    measure(*s, at);
    return s;
}

SelectItem JetParser::parseSelectItem()
{
    SelectItem item;
    if (peek().isSymbol("*")) {
        item.expr = makeExpr(Expr::Kind::Star, take().offset);
        return item;
    }
    item.expr = parseExpr();
    if (acceptWord("as")) {
        const Token &a = take();
        if (!isName(a) && a.kind != TokenKind::String)
            fail("Expected a column name after AS but found " + shown(a), a);
        // An identifier alias keeps its raw text, while a quoted name or string alias keeps the
        // token's value, so both `AS x` and `AS "x"` are accepted.
        item.alias = a.kind == TokenKind::Identifier ? std::string(a.text) : a.value;
    }
    return item;
}

std::vector<OrderItem> JetParser::parseOrderBy()
{
    expectWord("order");
    expectWord("by");
    std::vector<OrderItem> out;
    do {
        if (out.size() >= maxColumns)
            fail("Too many ORDER BY terms", peek());
        OrderItem o;
        o.expr = parseExpr();
        if (acceptWord("desc"))
            o.descending = true;
        else
            acceptWord("asc");
        out.push_back(std::move(o));
    } while (acceptSymbol(","));
    return out;
}

// Joins nest to the left: `a JOIN b ON p JOIN c ON q` becomes Join(Join(a, b), c).
FromPtr JetParser::parseJoin()
{
    enter();
    FromPtr left = parseSource();
    for (;;) {
        std::string type;
        if (acceptWord("inner"))
            type = "INNER";
        else if (acceptWord("left"))
            type = "LEFT";
        else if (acceptWord("right"))
            type = "RIGHT";
        else if (peek().isWord("join"))
            type = "INNER";
        else
            break;
        if (type != "INNER")
            acceptWord("outer");
        expectWord("join");
        auto join = std::make_unique<FromItem>();
        join->kind = FromItem::Kind::Join;
        join->joinType = type;
        join->left = std::move(left);
        join->right = parseSource();
        // Each join needs an ON condition, and its height is checked at the position of the ON
        // word.
        const std::size_t at = peek().offset;
        expectWord("on");
        join->on = parseExpr();
        measure(*join, at);
        left = std::move(join);
    }
    leave();
    return left;
}

FromPtr JetParser::parseSource()
{
    auto src = std::make_unique<FromItem>();
    if (peek().isSymbol("(")) {
        const std::size_t open = take().offset;
        if (peek().isWord("select")) {
            src->kind = FromItem::Kind::Subquery;
            src->query = parseQuery();
            expectClose(open);
            src->alias = parseAlias(false);
            measure(*src, open);
            return src;
        }
        // A parenthesized join is returned as it stands, without a wrapper node, so parentheses
        // around joins add no height.
        FromPtr inner = parseJoin();
        expectClose(open);
        return inner;
    }
    const Token &t = take();
    if (!isName(t))
        fail("Expected a table name but found " + shown(t), t);
    src->name = name(t);
    if (peek().isSymbol(".") && isName(peek(1))) { // owner.table: keep the table
        take();
        src->name = name(take());
    }
    src->alias = parseAlias(false);
    return src;
}

// Reserved words are never names, so in `FROM t WHERE …` the WHERE is left for the caller and not
// taken as an alias. After an explicit AS a name is required.
std::string JetParser::parseAlias(bool required)
{
    const bool as = acceptWord("as");
    if (isName(peek()))
        return name(take());
    if (as || required)
        fail("Expected an alias but found " + shown(peek()), peek());
    return {};
}

Statement JetParser::parseInsert()
{
    expectWord("insert");
    expectWord("into");
    Statement st;
    st.kind = Statement::Kind::Insert;
    // The target is read as a source, so it may carry an alias or an owner prefix.
    st.target = parseSource();
    // Looking one token ahead tells a column list `(a, b)` apart from a parenthesized query
    // `(SELECT …)`.
    if (peek().isSymbol("(") && !peek(1).isWord("select")) {
        const std::size_t open = take().offset;
        do {
            const Token &c = take();
            if (!isName(c))
                fail("Expected a column name but found " + shown(c), c);
            st.columns.push_back(name(c));
            if (acceptSymbol(".")) { // T.col: the table is already known
                const Token &c2 = take();
                if (!isName(c2))
                    fail("Expected a column name but found " + shown(c2), c2);
                st.columns.back() = name(c2);
            }
        } while (acceptSymbol(","));
        expectClose(open);
    }
    if (acceptWord("values")) {
        const std::size_t open = peek().offset;
        expectSymbol("(");
        do {
            st.values.push_back(parseExpr());
        } while (acceptSymbol(","));
        expectClose(open);
        // The count check applies only when a column list was given; without one the number of
        // values is not checked here.
        if (!st.columns.empty() && st.columns.size() != st.values.size())
            throw SqlError("INSERT names " + std::to_string(st.columns.size())
                           + " columns but gives " + std::to_string(st.values.size()) + " values");
    } else if (peek().isWord("select") || peek().isSymbol("(")) {
        st.query = parseQuery();
    } else {
        fail("Expected VALUES or SELECT but found " + shown(peek()), peek());
    }
    return st;
}

Statement JetParser::parseUpdate()
{
    expectWord("update");
    Statement st;
    st.kind = Statement::Kind::Update;
    // The target is read as a join, so UPDATE can name several joined tables.
    st.target = parseJoin();
    expectWord("set");
    do {
        Assignment a;
        const Token &c = take();
        if (!isName(c))
            fail("Expected a column name but found " + shown(c), c);
        a.column = name(c);
        // The qualifier may be written with '.' or '!': `T!col = 1` sets col and records T as its
        // qualifier.
        if (acceptSymbol(".") || acceptSymbol("!")) {
            const Token &c2 = take();
            if (!isName(c2))
                fail("Expected a column name but found " + shown(c2), c2);
            a.qualifier = a.column;
            a.column = name(c2);
        }
        expectSymbol("=");
        a.value = parseExpr();
        st.assignments.push_back(std::move(a));
    } while (acceptSymbol(","));
    if (acceptWord("where"))
        st.where = parseExpr();
    return st;
}

Statement JetParser::parseDelete()
{
    expectWord("delete");
    Statement st;
    st.kind = Statement::Kind::Delete;
    // Jet allows DELETE *, DELETE T.* and DELETE T.col before FROM: they all delete rows.
    while (!peek().isWord("from") && peek().kind != TokenKind::End) {
        const Token &t = take();
        if (!(t.isSymbol("*") || t.isSymbol(".") || t.isSymbol(",") || isName(t)))
            fail("Expected FROM but found " + shown(t), t);
    }
    expectWord("from");
    st.target = parseJoin();
    if (acceptWord("where"))
        st.where = parseExpr();
    return st;
}

ExprPtr JetParser::parseExpr()
{
    enter();
    ExprPtr e = parseBinaryLevel(0);
    leave();
    return e;
}

// Operators on one level group to the left: `1 - 2 - 3` becomes (1 - 2) - 3, and each operator
// adds one to the height of the left operand.
ExprPtr JetParser::parseBinaryLevel(int level)
{
    if (level == notLevel)
        return parseNot();
    if (level >= int(levels.size()))
        return parseUnary();
    ExprPtr left = parseBinaryLevel(level + 1);
    for (;;) {
        const Token &op = peek();
        std::string opText;
        for (auto candidate : levels[std::size_t(level)].ops) {
            if (candidate.empty())
                continue;
            // Word operators such as Mod and Imp match identifiers whatever their case; symbol
            // operators match the text of operator tokens.
            if ((op.kind == TokenKind::Identifier && op.isWord(candidate))
                || (op.kind == TokenKind::Operator && op.text == candidate))
                opText = std::string(candidate);
        }
        if (opText.empty())
            return left;
        take();
        // Word operators are stored in upper case, for example "mod" becomes "MOD"; symbols are
        // unaffected.
        for (char &ch : opText)
            if (ch >= 'a' && ch <= 'z')
                ch = char(ch - 'a' + 'A');
        ExprPtr right = parseBinaryLevel(level + 1);
        left = measured(makeBinary(opText, std::move(left), std::move(right), op.offset));
    }
}

// NOT binds looser than comparisons, so `NOT a = b` is NOT (a = b); `NOT NOT x` recurses once for
// each NOT.
ExprPtr JetParser::parseNot()
{
    if (!peek().isWord("not"))
        return parseComparison();
    const std::size_t at = take().offset;
    enter();
    auto e = makeExpr(Expr::Kind::Unary, at, "NOT");
    e->args.push_back(parseNot());
    leave();
    return measured(std::move(e));
}

ExprPtr JetParser::parseComparison()
{
    // Operands are read one level tighter than NOT, so `a = b = c` chains to the left as (a = b) =
    // c.
    ExprPtr left = parseBinaryLevel(notLevel + 1);
    for (;;) {
        const Token &op = peek();
        if (op.kind == TokenKind::Operator
            && (op.text == "=" || op.text == "<>" || op.text == "<" || op.text == ">"
                || op.text == "<=" || op.text == ">=")) {
            take();
            left = measured(makeBinary(std::string(op.text), std::move(left),
                                       parseBinaryLevel(notLevel + 1), op.offset));
            continue;
        }
        bool negated = false;
        // NOT is taken here only when LIKE, BETWEEN or IN follows it; otherwise it is left to end
        // the comparison.
        if (op.isWord("not")
            && (peek(1).isWord("like") || peek(1).isWord("between") || peek(1).isWord("in"))) {
            take();
            negated = true;
        }
        const Token &word = peek();
        if (acceptWord("like")) {
            left = measured(makeBinary("LIKE", std::move(left), parseBinaryLevel(notLevel + 1),
                                       word.offset));
            left->negated = negated;
        } else if (acceptWord("between")) {
            auto e = makeExpr(Expr::Kind::Between, word.offset);
            e->negated = negated;
            e->args.push_back(std::move(left));
            // The bounds are read above the AND level, so the AND in `x BETWEEN 1 AND 5` separates
            // the bounds and is not read as a logical AND.
            e->args.push_back(parseBinaryLevel(notLevel + 1));
            expectWord("and");
            e->args.push_back(parseBinaryLevel(notLevel + 1));
            left = measured(std::move(e));
        } else if (acceptWord("in")) {
            left = parseIn(std::move(left), negated);
        } else if (acceptWord("is")) {
            auto e = makeExpr(Expr::Kind::IsNull, word.offset);
            // Handles both `IS NULL` and `IS NOT NULL`; any other word after IS fails when NULL is
            // expected.
            e->negated = acceptWord("not");
            expectWord("null");
            e->args.push_back(std::move(left));
            left = measured(std::move(e));
        } else {
            return left;
        }
    }
}

// The left operand is args[0] and the list values follow it; with a subquery, args holds only the
// left operand and query holds the subquery.
ExprPtr JetParser::parseIn(ExprPtr left, bool negated)
{
    auto e = makeExpr(Expr::Kind::In, peek().offset);
    e->negated = negated;
    e->args.push_back(std::move(left));
    const std::size_t open = peek().offset;
    expectSymbol("(");
    if (peek().isWord("select")) {
        e->query = parseQuery();
    } else {
        do {
            e->args.push_back(parseExpr());
        } while (acceptSymbol(","));
    }
    expectClose(open);
    return measured(std::move(e));
}

// A leading sign covers the whole product that follows it: `-a*b` parses as -(a*b).
ExprPtr JetParser::parseUnary()
{
    const Token &op = peek();
    if (op.isSymbol("-") || op.isSymbol("+")) {
        take();
        enter();
        auto e = makeExpr(Expr::Kind::Unary, op.offset, std::string(op.text));
        e->args.push_back(parseUnary());
        leave();
        return measured(std::move(e));
    }
    ExprPtr left = parsePower();
    for (;;) { // * and / bind tighter than \ and Mod, looser than unary minus
        const Token &m = peek();
        if (!m.isSymbol("*") && !m.isSymbol("/"))
            return left;
        take();
        ExprPtr right;
        // A signed right operand is allowed, so `2*-3` parses as 2 * (-3).
        if (peek().isSymbol("-") || peek().isSymbol("+"))
            right = parseUnary();
        else
            right = parsePower();
        left = measured(
                makeBinary(std::string(m.text), std::move(left), std::move(right), m.offset));
    }
}

// Powers group to the left: `2^3^2` becomes (2^3)^2.
ExprPtr JetParser::parsePower()
{
    ExprPtr left = parsePrimary();
    while (peek().isSymbol("^")) {
        const std::size_t at = take().offset;
        ExprPtr right;
        // The sign applies only to the primary that follows it, so `2^-1^2` becomes (2^(-1))^2.
        if (peek().isSymbol("-") || peek().isSymbol("+")) { // 2^-1
            const Token &sign = take();
            enter();
            right = makeExpr(Expr::Kind::Unary, sign.offset, std::string(sign.text));
            right->args.push_back(parsePrimary());
            right = measured(std::move(right));
            leave();
        } else {
            right = parsePrimary();
        }
        left = measured(makeBinary("^", std::move(left), std::move(right), at));
    }
    return left;
}

ExprPtr JetParser::parsePrimary()
{
    const Token &t = peek();
    switch (t.kind) {
    case TokenKind::Number:
        take();
        return makeExpr(Expr::Kind::Number, t.offset, std::string(t.text));
    case TokenKind::String:
        take();
        return makeExpr(Expr::Kind::String, t.offset, t.value);
    case TokenKind::Date: {
        take();
        std::string stored;
        // A date literal is converted to its stored text here, so a malformed date fails at the
        // position of the literal.
        if (!JetDateLiteral::parse(t.value, stored))
            fail("Invalid date literal " + shown(t), t);
        return makeExpr(Expr::Kind::Date, t.offset, stored);
    }
    case TokenKind::Parameter:
        take();
        return makeExpr(Expr::Kind::Parameter, t.offset);
    case TokenKind::Identifier:
    case TokenKind::QuotedName:
        return parseNameExpr();
    default:
        break;
    }
    if (t.isSymbol("(")) {
        take();
        enter();
        ExprPtr e;
        // A parenthesized expression is returned without a wrapper node, while a parenthesized
        // SELECT becomes a Subquery node.
        if (peek().isWord("select")) {
            e = makeExpr(Expr::Kind::Subquery, t.offset);
            e->query = parseQuery();
            e = measured(std::move(e));
        } else {
            e = parseExpr();
        }
        expectClose(t.offset);
        leave();
        return e;
    }
    if (t.kind == TokenKind::End)
        throw SqlError("Unexpected end of the query text: an expression is missing");
    unexpected(t);
}

ExprPtr JetParser::parseNameExpr()
{
    const Token &t = take();
    // Forms and Reports references are refused whether written bare or in brackets, but only when
    // a '!' follows them.
    if ((t.isWord("forms") || t.isWord("reports")
         || (t.kind == TokenKind::QuotedName
             && (equalsIgnoreCase(t.value, "forms") || equalsIgnoreCase(t.value, "reports"))))
        && peek().isSymbol("!"))
        fail("Form and report references ([Forms]!…) cannot be used in a query on the server", t);
    if (t.kind == TokenKind::Identifier) {
        if (t.isWord("null"))
            return makeExpr(Expr::Kind::Null, t.offset);
        if (t.isWord("true") || t.isWord("false")) {
            auto e = makeExpr(Expr::Kind::Bool, t.offset);
            e->boolValue = t.isWord("true");
            return e;
        }
        if (t.isWord("exists")) {
            auto e = makeExpr(Expr::Kind::Exists, t.offset);
            const std::size_t open = peek().offset;
            expectSymbol("(");
            enter();
            e->query = parseQuery();
            leave();
            expectClose(open);
            return measured(std::move(e));
        }
        // A reserved word followed by '(' is still a function call, so `Left(name, 3)` works; IN
        // and NOT are excluded from this and fail as reserved words below.
        if (peek().isSymbol("(") && !t.isWord("in") && !t.isWord("not"))
            return parseFunction(t);
        if (isReserved(t))
            fail("Expected an expression but found " + shown(t), t);
    }
    auto e = makeExpr(Expr::Kind::Column, t.offset, name(t));
    // T.col and T!col both record T as the qualifier; T.* becomes a qualified Star.
    if (peek().isSymbol(".") || peek().isSymbol("!")) {
        take();
        const Token &c = take();
        e->qualifier = e->text;
        if (c.isSymbol("*")) {
            e->kind = Expr::Kind::Star;
            e->text.clear();
        } else if (c.kind == TokenKind::Identifier || c.kind == TokenKind::QuotedName) {
            e->text = name(c);
        } else {
            fail("Expected a column name but found " + shown(c), c);
        }
        if (peek().isSymbol(".") || peek().isSymbol("!"))
            fail("Names with more than two parts are not supported", peek());
    }
    return e;
}

// Three argument forms are accepted: `Count(*)` sets star, `Count(DISTINCT x)` sets distinct, and
// `Now()` has no arguments.
ExprPtr JetParser::parseFunction(const Token &nameToken)
{
    auto e = makeExpr(Expr::Kind::Function, nameToken.offset, std::string(nameToken.text));
    const std::size_t open = take().offset;
    enter();
    if (peek().isSymbol("*")) {
        take();
        e->star = true;
    } else if (!peek().isSymbol(")")) {
        if (acceptWord("distinct"))
            e->distinct = true;
        do {
            e->args.push_back(parseExpr());
            // The check comes after the argument is added, so 2000 arguments are accepted and the
            // 2001st fails.
            if (e->args.size() > maxColumns)
                fail("Too many arguments", peek());
        } while (acceptSymbol(","));
    }
    expectClose(open);
    leave();
    return measured(std::move(e));
}

} // namespace ko::jet
