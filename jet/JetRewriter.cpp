/*
 * Translates one parsed Jet statement into SQL text for the target dialect by walking the syntax
 * tree recursively. Expressions pass through expr(), which returns an Out holding the SQL, a
 * FieldType, whether the text is a predicate (condition) and the operator of an unparenthesised
 * chain; valueOf, truthOf and numberOf convert an Out to the form the caller needs. Queries go
 * query() → select() → fromList()/source(), and each select installs its own TableScope, chained
 * to the outer one, in m_scope through ScopeGuard so that column names resolve innermost first.
 * m_parameters numbers placeholders in the order expressions are rewritten, and rewritten()
 * replays an earlier count when an expression is written twice. checkSize aborts with SqlError as
 * soon as any built text passes the limit given at construction.
 */
#include "jet/JetRewriter.h"

#include "jet/JetTokenizer.h"
#include "jet/UnicodeCase.h"
#include "shared/Error.h"

#include <cstdlib>

namespace ko::jet {

using namespace ast;

namespace {

// Only the ASCII letters A–Z change; every other byte, including those of multibyte UTF-8
// characters, is copied unchanged, so the result is meant for matching against the ASCII names
// used in this file.
std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// For {"a", "b", "c"} this gives "a, b, c"; an empty vector gives an empty string and a single
// part comes back unchanged.
std::string joined(const std::vector<std::string> &parts, std::string_view sep = ", ")
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    return out;
}

// Decided from the literal's text alone: "12" is Integer, while "1.5" and "1e3" are Float because
// they contain '.', 'e' or 'E'.
FieldType numberType(std::string_view text)
{
    return text.find_first_of(".eE") == std::string_view::npos ? FieldType::Integer
                                                               : FieldType::Float;
}

// Result type of an arithmetic operator: any Float or Decimal operand makes Float (Integer *
// Decimal gives Float), two integers stay Integer, and any non-numeric operand gives Unknown.
FieldType mergeNumeric(FieldType a, FieldType b)
{
    if (!isNumericType(a) || !isNumericType(b))
        return FieldType::Unknown;
    const auto isFloat
            = [](FieldType t) { return t == FieldType::Float || t == FieldType::Decimal; };
    return isFloat(a) || isFloat(b) ? FieldType::Float : FieldType::Integer;
}

/// A text operand whose case must not matter: not a column (columns have their collation).
bool needsNoCase(const Expr &other, FieldType otherType)
{
    return otherType == FieldType::Unknown
           || (isTextType(otherType) && other.kind != Expr::Kind::Column);
}

// The offset is zero-based, so a node at offset 0 reads "at position 1" in the error text.
std::string atPosition(const Expr &e)
{
    return " at position " + std::to_string(e.offset + 1);
}

// The name must already be lower-case ASCII because the match is exact; function() passes it
// through lowerAscii. Names missing from the table take the first argument's type, so Nz(price, 0)
// has price's type and a call with no arguments has Unknown.
FieldType functionType(std::string_view f, FieldType firstArg)
{
    static const std::pair<std::string_view, FieldType> types[] = {
            {"year", FieldType::Integer},
            {"month", FieldType::Integer},
            {"day", FieldType::Integer},
            {"hour", FieldType::Integer},
            {"minute", FieldType::Integer},
            {"second", FieldType::Integer},
            {"weekday", FieldType::Integer},
            {"len", FieldType::Integer},
            {"instr", FieldType::Integer},
            {"cint", FieldType::Integer},
            {"clng", FieldType::Integer},
            {"cbyte", FieldType::Integer},
            {"int", FieldType::Integer},
            {"fix", FieldType::Integer},
            {"datediff", FieldType::Integer},
            {"datepart", FieldType::Integer},
            {"asc", FieldType::Integer},
            {"sgn", FieldType::Integer},
            {"date", FieldType::DateTime},
            {"now", FieldType::DateTime},
            {"time", FieldType::DateTime},
            {"dateadd", FieldType::DateTime},
            {"dateserial", FieldType::DateTime},
            {"datevalue", FieldType::DateTime},
            {"cdate", FieldType::DateTime},
            {"cvdate", FieldType::DateTime},
            {"left", FieldType::Text},
            {"right", FieldType::Text},
            {"mid", FieldType::Text},
            {"trim", FieldType::Text},
            {"ltrim", FieldType::Text},
            {"rtrim", FieldType::Text},
            {"ucase", FieldType::Text},
            {"lcase", FieldType::Text},
            {"format", FieldType::Text},
            {"cstr", FieldType::Text},
            {"str", FieldType::Text},
            {"space", FieldType::Text},
            {"replace", FieldType::Text},
            {"chr", FieldType::Text},
            {"chrw", FieldType::Text},
            {"string", FieldType::Text},
            {"cdbl", FieldType::Float},
            {"csng", FieldType::Float},
            {"ccur", FieldType::Float},
            {"cdec", FieldType::Float},
            {"val", FieldType::Float},
            {"round", FieldType::Float},
            {"sqr", FieldType::Float},
            {"stdev", FieldType::Float},
            {"stdevp", FieldType::Float},
            {"var", FieldType::Float},
            {"varp", FieldType::Float},
            {"cbool", FieldType::Boolean},
    };
    // A linear scan over a small fixed table, run once per function call being rewritten.
    for (const auto &[name, type] : types)
        if (name == f)
            return type;
    return firstArg; // nz, abs, first, last
}

/// A literal's comparable content, to order the bounds of BETWEEN at translation time.
struct Literal
{
    // When true, n holds the numeric value and text is unused; when false, text holds the string
    // that UnicodeCase::compare orders.
    bool number = false;
    double n = 0;
    std::string text;
};

// Installs a scope in the shared slot for the guard's lifetime and puts the previous pointer back
// on destruction, also when a SqlError unwinds, so a nested select never leaves its scope behind
// for the outer one.
class ScopeGuard
{
public:
    ScopeGuard(const TableScope *&slot, const TableScope *scope)
        : m_slot(slot)
        , m_saved(slot)
    {
        slot = scope;
    }
    ~ScopeGuard() { m_slot = m_saved; }
    // Copying is refused so that exactly one guard restores each saved pointer.
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;

private:
    const TableScope *&m_slot;
    const TableScope *m_saved;
};

// Recursive over args, matching names case-insensitively; Sum(x) + 1 counts as aggregate. A nested
// query is not walked, so a Count inside a subquery does not make the outer expression aggregate.
bool isAggregate(const Expr &e)
{
    if (e.kind == Expr::Kind::Function) {
        static const std::string_view names[] = {"count", "sum",   "avg",    "min", "max", "first",
                                                 "last",  "stdev", "stdevp", "var", "varp"};
        const std::string f = lowerAscii(e.text);
        for (auto n : names)
            if (f == n)
                return true;
    }
    for (const auto &a : e.args)
        if (isAggregate(*a))
            return true;
    return false;
}

// Collects the leaf sources of a join tree from left to right, each under its alias or else its
// name; a derived table without an alias therefore adds its (possibly empty) name.
void tableAliases(const FromItem &f, std::vector<std::string> &out)
{
    if (f.kind == FromItem::Kind::Join) {
        tableAliases(*f.left, out);
        tableAliases(*f.right, out);
    } else {
        out.push_back(f.alias.empty() ? f.name : f.alias);
    }
}

/// The sources whose columns the expression reads; false when one cannot be told.
bool columnSources(const Expr &e, const TableScope &scope, std::vector<std::string> &out)
{
    if (e.kind == Expr::Kind::Column || (e.kind == Expr::Kind::Star && !e.qualifier.empty())) {
        const std::string alias = scope.sourceOf(e.qualifier, e.text);
        if (alias.empty())
            return false;
        out.push_back(alias);
    } else if (e.kind == Expr::Kind::Star) {
        return false;
    }
    for (const auto &a : e.args)
        if (!columnSources(*a, scope, out))
            return false;
    return true;
}

// Follows left branches only: for a tree built as (A JOIN B) JOIN C it returns A.
const FromItem &leftmost(const FromItem &f)
{
    const FromItem *p = &f;
    while (p->kind == FromItem::Kind::Join)
        p = p->left.get();
    return *p;
}

} // namespace

// The schema and dialect are held by reference, so both must outlive the rewriter; outputLimit is
// the largest text size in bytes that checkSize lets through.
JetRewriter::JetRewriter(const schema::SchemaCatalog &schema, const SqlDialect &dialect,
                         std::size_t outputLimit)
    : m_schema(schema)
    , m_dialect(dialect)
    , m_limit(outputLimit)
{}

// Called after each step that lengthens text, so a deeply nested or repetitive input fails while
// building instead of producing an oversized string.
void JetRewriter::checkSize(const std::string &sql) const
{
    if (sql.size() > m_limit)
        throw SqlError("The query text is too complex to translate");
}

// ---- expressions -------------------------------------------------------------------------

std::string JetRewriter::valueOf(const Out &o) const
{
    // A predicate cannot always stand where a value is expected, so the dialect turns it into a
    // value; an Out that is already a value passes through unchanged.
    return o.condition ? m_dialect.conditionValue(o.sql) : o.sql;
}

std::string JetRewriter::value(const Expr &e)
{
    // Rewrites the node and returns it in value form, whatever form expr() produced.
    return valueOf(expr(e));
}

std::string JetRewriter::condition(const Expr &e)
{
    // Rewrites the node in predicate form; a plain value is turned into a truth test by the
    // dialect using its type.
    return truthOf(expr(e));
}

std::string JetRewriter::truthOf(const Out &o) const
{
    // The value's type goes to the dialect so it can choose how a text, number or yes/no value
    // reads as true.
    return o.condition ? o.sql : m_dialect.truth(o.sql, o.type);
}

std::string JetRewriter::numberOf(const Out &o) const
{
    // Predicates and yes/no values become numbers through the dialect, so they can take part in
    // arithmetic and numeric comparison; every other value is returned as written.
    if (o.condition || o.type == FieldType::Boolean)
        return m_dialect.booleanAsNumber(valueOf(o));
    return o.sql;
}

// Changes at most one operand: when exactly one side is text and the other has a known non-text
// type, that other side is converted to text. Two texts, two non-texts, or an Unknown side leave
// both alone.
void JetRewriter::unifyText(Out &a, Out &b) const
{
    // the type stays: Jet's result is a variant that still reads as a number where one is used
    const auto convert = [&](Out &o) {
        o.sql = m_dialect.asText(valueOf(o), o.type);
        if (o.condition || o.type == FieldType::Boolean)
            o.type = FieldType::Text;
        o.condition = false;
        // The converted text is a function call, not a predicate nor a parenthesised chain, so
        // unwrapped() must no longer strip its outer characters.
        o.chain.clear();
    };
    const bool at = isTextType(a.type), bt = isTextType(b.type);
    if (at && !bt && b.type != FieldType::Unknown)
        convert(b);
    else if (bt && !at && a.type != FieldType::Unknown)
        convert(a);
}

// Decides whether a text comparison should ignore case under the dialect's model: either only a
// non-column or untyped operand counts, or any text or untyped value does.
bool JetRewriter::needsCaseless(const Expr &e, FieldType type) const
{
    if (m_dialect.caseRuleFollowsOneOperand())
        return needsNoCase(e, type);
    // a column of a derived table may hold a computed text of the engine's plain text type
    return isTextType(type) || type == FieldType::Unknown;
}

// In the one-operand model only a string literal is marked, and only when its partner is untyped
// or computed text: for Name = 'x' with Name a text column nothing changes, while 'A' = 'a' marks
// the right literal.
void JetRewriter::caseless(const Expr &a, Out &l, const Expr &b, Out &r) const
{
    if (m_dialect.caseRuleFollowsOneOperand()) {
        if (b.kind == Expr::Kind::String && needsNoCase(a, l.type))
            r.sql = m_dialect.caseInsensitive(r.sql);
        else if (a.kind == Expr::Kind::String && needsNoCase(b, r.type))
            l.sql = m_dialect.caseInsensitive(l.sql);
        return;
    }
    // both operands must be of the case-insensitive type; on one already so it costs nothing
    const bool lt = isTextType(l.type), rt = isTextType(r.type);
    // Marks both sides for two texts or a text with an untyped side, e.g. a text column against a
    // parameter; a number against a text or two untyped operands are left alone.
    if ((lt && (rt || r.type == FieldType::Unknown)) || (rt && l.type == FieldType::Unknown)) {
        l.sql = m_dialect.caseInsensitive(valueOf(l));
        r.sql = m_dialect.caseInsensitive(valueOf(r));
        // Once wrapped, both sides are values, so later code must not treat them as predicates.
        l.condition = r.condition = false;
    }
}

// Uses the catalogue's spelling of a known table and the written name otherwise, then lets the
// dialect quote it.
std::string JetRewriter::tableName(const std::string &written) const
{
    const schema::TableDef *t = m_schema.table(written);
    return m_dialect.name(t ? t->name : written);
}

// Every case yields SQL with a type, and predicates set the condition flag. The order of expr()
// calls fixes parameter numbers, so callers rewrite parts in the order they appear in the output.
JetRewriter::Out JetRewriter::expr(const Expr &e)
{
    Out o;
    switch (e.kind) {
    case Expr::Kind::Number:
        o = {e.text, numberType(e.text)};
        break;
    case Expr::Kind::String:
        o = {m_dialect.text(e.text), FieldType::Text};
        break;
    case Expr::Kind::Date:
        o = {m_dialect.date(e.text), FieldType::DateTime};
        break;
    case Expr::Kind::Bool:
        o = {m_dialect.boolean(e.boolValue), FieldType::Boolean};
        break;
    case Expr::Kind::Null:
        // NULL carries Unknown type, so operators applied to it take their generic paths.
        o = {"NULL"};
        break;
    case Expr::Kind::Parameter:
        // Pre-increment makes the first placeholder number 1.
        o = {m_dialect.parameter(++m_parameters)};
        break;
    case Expr::Kind::Column:
        o = column(e);
        break;
    case Expr::Kind::Star:
        // Select items and Count(*) handle the star before reaching expr(), so any star arriving
        // here is misplaced.
        throw SqlError("'*' is allowed only in the select list and in Count(*)" + atPosition(e));
    case Expr::Kind::Unary:
        // NOT is sent to notExpr because on numbers it flips bits instead of negating a truth.
        if (e.text == "NOT")
            o = notExpr(e);
        else {
            Out inner = expr(*e.args[0]);
            // Minus negates the number form, so a yes/no operand first becomes a number; plus
            // returns the operand's value. Either way a yes/no type becomes Integer.
            o = {e.text == "-" ? "(- " + numberOf(inner) + ")" : valueOf(inner),
                 inner.type == FieldType::Boolean ? FieldType::Integer : inner.type};
        }
        break;
    case Expr::Kind::Binary:
        o = binary(e);
        break;
    case Expr::Kind::IsNull:
        o = {"(" + value(*e.args[0]) + (e.negated ? " IS NOT NULL)" : " IS NULL)"),
             FieldType::Boolean, true};
        break;
    case Expr::Kind::Between:
        o = between(e);
        break;
    case Expr::Kind::In:
        o = inList(e);
        break;
    case Expr::Kind::Exists:
        o = {"(EXISTS (" + query(*e.query) + "))", FieldType::Boolean, true};
        break;
    case Expr::Kind::Function:
        o = function(e);
        break;
    // A scalar subquery takes the type of its single output column; with several columns, or none
    // known, the type is Unknown.
    case Expr::Kind::Subquery: {
        std::vector<OutputColumn> cols;
        o.sql = "(" + query(*e.query, &cols) + ")";
        o.type = cols.size() == 1 ? cols[0].type : FieldType::Unknown;
        // Wrapped only when needsSingleRowCheck says more than one row could come back, and the
        // dialect receives the column's name for the wrapping.
        if (cols.size() == 1 && needsSingleRowCheck(*e.query))
            o.sql = m_dialect.singleRow(o.sql, cols[0].name);
        break;
    }
    }
    // Checked per node, so growth is caught at the step that caused it.
    checkSize(o.sql);
    return o;
}

// Unqualified Yes, No, On and Off read as constants unless the current scope knows a column of
// that name; with no scope they are always constants. In WHERE Active = Yes, Yes is true unless a
// source has a column called Yes.
bool JetRewriter::isSoftBoolean(const Expr &e) const
{
    if (e.kind != Expr::Kind::Column || !e.qualifier.empty())
        return false;
    const std::string w = lowerAscii(e.text);
    if (w != "yes" && w != "no" && w != "on" && w != "off")
        return false;
    return !(m_scope && m_scope->knowsColumn("", e.text));
}

// Only True/False, the literal 0 and a unary minus applied to the literal 1 count; 1 or -1.0 do
// not. Yes/On give true and No/Off false, and any other node gives nullopt.
std::optional<bool> JetRewriter::booleanConstant(const Expr &e) const
{
    if (e.kind == Expr::Kind::Bool)
        return e.boolValue;
    if (e.kind == Expr::Kind::Number && e.text == "0")
        return false;
    if (e.kind == Expr::Kind::Unary && e.text == "-" && e.args[0]->kind == Expr::Kind::Number
        && e.args[0]->text == "1")
        return true;
    if (isSoftBoolean(e)) {
        const std::string w = lowerAscii(e.text);
        return w == "yes" || w == "on";
    }
    return std::nullopt;
}

// Without a scope the type is Unknown and the name stays as written; with one, the name and
// qualifier take the spelling the scope reports.
JetRewriter::Out JetRewriter::column(const Expr &e)
{
    if (isSoftBoolean(e))
        return {m_dialect.boolean(*booleanConstant(e)), FieldType::Boolean};
    Out o;
    o.type = m_scope ? m_scope->columnType(e.qualifier, e.text) : FieldType::Unknown;
    const std::string name = m_scope ? m_scope->columnSpelling(e.qualifier, e.text) : e.text;
    if (e.qualifier.empty()) {
        o.sql = m_dialect.name(name);
        return o;
    }
    const std::string qualifier = m_scope ? m_scope->qualifierSpelling(e.qualifier) : e.qualifier;
    o.sql = m_dialect.name(qualifier) + "." + m_dialect.name(name);
    return o;
}

// Dispatches on the operator text, where word operators appear in upper case; anything not listed
// is handled as arithmetic.
JetRewriter::Out JetRewriter::binary(const Expr &e)
{
    const std::string &op = e.text;
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=")
        return comparison(e);
    if (op == "AND" || op == "OR" || op == "XOR" || op == "EQV" || op == "IMP")
        return logical(e);
    if (op == "LIKE")
        return like(e);
    return arithmetic(e);
}

// Only a string literal meeting a date-typed target changes: when normaliseDateText accepts the
// text, it becomes the dialect's date literal of the normalised form; otherwise nullopt and the
// caller writes the string normally.
std::optional<std::string> JetRewriter::typedLiteral(const Expr &e, FieldType target)
{
    if (e.kind != Expr::Kind::String || !isDateType(target))
        return std::nullopt;
    std::string stored;
    if (!normaliseDateText(e.text, stored))
        return std::nullopt; // not a date: left as written
    return m_dialect.date(stored);
}

// Produces the SQL for a value stored into a column of the given type, used by INSERT and UPDATE.
std::string JetRewriter::assignedValue(const Expr &e, FieldType target)
{
    if (target == FieldType::Boolean) {
        if (auto b = booleanConstant(e))
            return m_dialect.boolean(*b);
        if (e.kind == Expr::Kind::Number) // Jet stores any non-zero number as Yes
            return m_dialect.boolean(std::strtod(e.text.c_str(), nullptr) != 0);
    }
    if (auto lit = typedLiteral(e, target))
        return *lit;
    return value(e);
}

// Both sides are rewritten first, left before right, which fixes the numbering of any parameters.
JetRewriter::Out JetRewriter::comparison(const Expr &e)
{
    const Expr &a = *e.args[0], &b = *e.args[1];
    Out l = expr(a), r = expr(b);
    if (e.text == "=" || e.text == "<>") {
        // Turns a yes/no side against a boolean constant into a direct test. For Flag = No,
        // wantTrue is (true == false), false; for Flag <> No it is (false == false), true.
        const auto yesNo = [&](const Out &col, const Expr &constant) -> std::optional<Out> {
            const auto c = booleanConstant(constant);
            if (col.type != FieldType::Boolean || !c)
                return std::nullopt;
            const bool wantTrue = (e.text == "=") == *c;
            // A side that is already a predicate is used as is, or negated, without going through
            // the dialect's yes/no test.
            if (col.condition)
                return Out{wantTrue ? col.sql : "(NOT " + col.sql + ")", FieldType::Boolean, true};
            return Out{m_dialect.yesNoTest(col.sql, wantTrue), FieldType::Boolean, true};
        };
        if (auto o = yesNo(l, b))
            return *o;
        if (auto o = yesNo(r, a))
            return *o;
    }
    // Date conversion takes precedence, so a date comparison is never marked case-insensitive;
    // caseless() runs only when neither side is a convertible date string.
    if (auto lit = typedLiteral(b, l.type))
        r.sql = *lit;
    else if (auto lit2 = typedLiteral(a, r.type))
        l.sql = *lit2;
    else
        caseless(a, l, b, r);
    // a yes/no value compared with a number is Jet's -1/0
    const bool lb = l.condition || l.type == FieldType::Boolean;
    const bool rb = r.condition || r.type == FieldType::Boolean;
    // Only when exactly one side is yes/no is it turned into an Integer, so Flag = -1 compares
    // numbers; two yes/no sides are compared as values.
    if (lb != rb) {
        if (lb)
            l = {numberOf(l), FieldType::Integer};
        else
            r = {numberOf(r), FieldType::Integer};
    }
    // Both sides go out in value form and the result is always a predicate.
    return {"(" + valueOf(l) + " " + e.text + " " + valueOf(r) + ")", FieldType::Boolean, true};
}

std::string JetRewriter::unwrapped(const Out &o, std::string_view op1, std::string_view op2)
{
    // Strips the outer parentheses only when o was built by the same chain operator, so a + b + c
    // reads (a + b + c). Callers unwrap only the left operand, which keeps a - (b - c) intact.
    if (o.chain.empty() || (o.chain != op1 && o.chain != op2))
        return o.sql;
    return o.sql.substr(1, o.sql.size() - 2);
}

JetRewriter::Out JetRewriter::logical(const Expr &e)
{
    const Out l = expr(*e.args[0]), r = expr(*e.args[1]);
    const std::string &op = e.text;
    // Bitwise only when both sides are numbers and neither is a predicate: 12 AND 10 becomes the
    // bitwise and of the two, which is 8.
    if (isNumericType(l.type) && isNumericType(r.type) && !l.condition && !r.condition) {
        // Jet's And/Or/Xor work bit by bit on numbers
        if (op == "AND")
            return {m_dialect.bitwise('&', l.sql, r.sql), FieldType::Integer};
        if (op == "OR")
            return {m_dialect.bitwise('|', l.sql, r.sql), FieldType::Integer};
        if (op == "XOR")
            return {m_dialect.bitwise('^', l.sql, r.sql), FieldType::Integer};
        if (op == "EQV")
            return {m_dialect.bitNot(m_dialect.bitwise('^', l.sql, r.sql)), FieldType::Integer};
        // IMP is the only operator left, since binary() routes just these five; it is written as
        // (NOT l) OR r on bits.
        return {m_dialect.bitwise('|', m_dialect.bitNot(l.sql), r.sql), FieldType::Integer};
    }
    std::string sql;
    const std::string a = truthOf(l), b = truthOf(r);
    // AND and OR record their operator as the chain, so a left operand built by the same operator
    // loses its parentheses; XOR, EQV and IMP record none.
    if (op == "AND" || op == "OR")
        return {"(" + (l.condition ? unwrapped(l, op) : a) + " " + op + " " + b + ")",
                FieldType::Boolean, true, op};
    else if (op == "XOR")
        sql = "((NOT " + a + ") <> (NOT " + b + "))";
    else if (op == "EQV")
        sql = "((NOT " + a + ") = (NOT " + b + "))";
    else
        sql = "((NOT " + a + ") OR " + b + ")";
    return {sql, FieldType::Boolean, true};
}

JetRewriter::Out JetRewriter::notExpr(const Expr &e)
{
    const Out o = expr(*e.args[0]);
    // Only a value of numeric type is flipped bitwise; a predicate or non-numeric value is negated
    // as a truth.
    if (!o.condition && isNumericType(o.type)) // Not on a number flips its bits
        return {m_dialect.bitNot(o.sql), FieldType::Integer};
    return {"(NOT " + truthOf(o) + ")", FieldType::Boolean, true};
}

// a & b & c is gathered into one flat list left to right, so the dialect's concatenation gets
// every part in one call and each part is converted to text by its own type.
void JetRewriter::flattenConcat(const Expr &e, std::vector<std::string> &parts)
{
    if (e.kind == Expr::Kind::Binary && e.text == "&") {
        flattenConcat(*e.args[0], parts);
        flattenConcat(*e.args[1], parts);
        return;
    }
    const Out o = expr(e);
    parts.push_back(m_dialect.asText(valueOf(o), o.type));
    checkSize(parts.back());
}

// The checks run in order: text +, date arithmetic, the fixed-type operators, and finally chains
// and generic numeric operators. Operands pass through numberOf, so yes/no values take part as
// numbers.
JetRewriter::Out JetRewriter::arithmetic(const Expr &e)
{
    const std::string &op = e.text;
    if (op == "&") {
        std::vector<std::string> parts;
        flattenConcat(e, parts);
        return {m_dialect.concat(parts), FieldType::Text};
    }
    const Out l = expr(*e.args[0]), r = expr(*e.args[1]);
    const std::string a = numberOf(l), b = numberOf(r);
    if (op == "+") {
        const bool lt = isTextType(l.type), rt = isTextType(r.type);
        // Text + text, or text + untyped, is string addition through the dialect; Text + Integer
        // is not and falls to the numeric forms.
        if ((lt && (rt || r.type == FieldType::Unknown)) || (rt && l.type == FieldType::Unknown))
            return {m_dialect.textPlus(a, b), FieldType::Text};
        if (isDateType(l.type) && isNumericType(r.type))
            return {m_dialect.datePlusDays(a, b), FieldType::DateTime};
        if (isDateType(r.type) && isNumericType(l.type))
            return {m_dialect.datePlusDays(b, a), FieldType::DateTime};
        if (isDateType(l.type) && isDateType(r.type))
            return {m_dialect.datePlusDate(a, b), FieldType::DateTime};
    }
    if (op == "-") {
        if (isDateType(l.type) && isDateType(r.type))
            return {m_dialect.dateMinusDate(a, b), FieldType::Float};
        if (isDateType(l.type) && isNumericType(r.type))
            return {m_dialect.datePlusDays(a, "(- " + b + ")"), FieldType::DateTime};
    }
    if (op == "/")
        return {m_dialect.floatDivide(a, b), FieldType::Float};
    if (op == "\\")
        return {m_dialect.intDivide(a, b), FieldType::Integer};
    if (op == "MOD")
        return {m_dialect.modulo(a, b), FieldType::Integer};
    if (op == "^")
        return {m_dialect.power(a, b), FieldType::Float};
    if (op == "*")
        return {"(" + unwrapped(l, "*") + " * " + b + ")", mergeNumeric(l.type, r.type), false, op};
    if (op == "+" || op == "-")
        return {"(" + unwrapped(l, "+", "-") + " " + op + " " + b + ")",
                mergeNumeric(l.type, r.type), false, op};
    // Any other operator keeps its own parentheses and takes the merged numeric type.
    return {"(" + a + " " + op + " " + b + ")", mergeNumeric(l.type, r.type)};
}

JetRewriter::Out JetRewriter::between(const Expr &e)
{
    const Out x = expr(*e.args[0]);
    // Reads a bound as a literal for ordering: numbers, negated numbers, dates, and strings, the
    // latter normalised when x is a date so both bounds compare in stored form.
    const auto literal = [&](const Expr &b) -> std::optional<Literal> {
        if (b.kind == Expr::Kind::Number)
            return Literal{true, std::strtod(b.text.c_str(), nullptr), {}};
        if (b.kind == Expr::Kind::Unary && b.text == "-" && b.args[0]->kind == Expr::Kind::Number)
            return Literal{true, -std::strtod(b.args[0]->text.c_str(), nullptr), {}};
        if (b.kind == Expr::Kind::Date)
            return Literal{false, 0, b.text};
        if (b.kind == Expr::Kind::String) {
            std::string stored;
            if (isDateType(x.type) && normaliseDateText(b.text, stored))
                return Literal{false, 0, stored};
            return Literal{false, 0, b.text};
        }
        return std::nullopt;
    };
    // Each bound is rewritten left to right, a string bound against a date becoming a date
    // literal.
    const auto bound = [&](const Expr &b) {
        if (auto lit = typedLiteral(b, x.type))
            return *lit;
        return value(b);
    };
    std::string lo = bound(*e.args[1]), hi = bound(*e.args[2]);
    // The tested value in number form, so a yes/no value is compared as a number.
    std::string xs = numberOf(x);
    // Under the type-marking model all three parts of a text test are marked, since both sides of
    // each comparison must carry the case-insensitive type.
    if (!m_dialect.caseRuleFollowsOneOperand() && isTextType(x.type)) {
        xs = m_dialect.caseInsensitive(xs);
        lo = m_dialect.caseInsensitive(lo);
        hi = m_dialect.caseInsensitive(hi);
    }
    const auto l = literal(*e.args[1]), h = literal(*e.args[2]);
    // When a bound is not a literal, or one is numeric and the other text, the order is unknown
    // until run time and the dialect's symmetric form is used.
    if (!(l && h && l->number == h->number))
        return {m_dialect.betweenSymmetric(xs, lo, hi, e.negated), FieldType::Boolean, true};
    // Jet accepts the bounds either way round
    if (l->number ? l->n > h->n : UnicodeCase::compare(l->text, h->text) > 0)
        std::swap(lo, hi);
    // Example: x BETWEEN 10 AND 1 has l.n 10 > h.n 1, so the bounds swap and the output reads
    // BETWEEN 1 AND 10.
    return {"(" + xs + (e.negated ? " NOT" : "") + " BETWEEN " + lo + " AND " + hi + ")",
            FieldType::Boolean, true};
}

JetRewriter::Out JetRewriter::inList(const Expr &e)
{
    const Out x = expr(*e.args[0]);
    std::string left = valueOf(x);
    std::string list;
    // A subquery list is written as is; only a literal list gets date conversion and case marking.
    if (e.query) {
        list = query(*e.query);
    } else {
        std::vector<std::string> items;
        bool text = false;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            const Expr &item = *e.args[i];
            text = text || item.kind == Expr::Kind::String;
            auto lit = typedLiteral(item, x.type);
            items.push_back(lit ? *lit : value(item));
        }
        list = joined(items);
        // Marks only the tested value, and only when some item is a string and the value is not a
        // date; the items keep their own form.
        if (text && !isDateType(x.type) && needsCaseless(*e.args[0], x.type))
            left = m_dialect.caseInsensitive(left);
    }
    return {"(" + left + (e.negated ? " NOT IN (" : " IN (") + list + "))", FieldType::Boolean,
            true};
}

JetRewriter::Out JetRewriter::like(const Expr &e)
{
    const Out x = expr(*e.args[0]);
    const Expr &p = *e.args[1];
    // The dialect sees the pattern's own text when it is a string literal, and nullptr for any
    // other pattern.
    const std::string *literal = p.kind == Expr::Kind::String ? &p.text : nullptr;
    std::string sql = "(" + m_dialect.like(valueOf(x), value(p), literal) + ")";
    if (e.negated)
        sql = "(NOT " + sql + ")";
    return {sql, FieldType::Boolean, true};
}

JetRewriter::Out JetRewriter::aggregate(const Expr &e, const std::string &f)
{
    // Only the five names sent by function() arrive here; other aggregates such as First or StDev
    // go through the dialect's function table.
    if (e.star) {
        if (f != "count")
            throw SqlError("Only Count accepts *" + atPosition(e));
        return {"count(*)", FieldType::Integer};
    }
    if (e.args.size() != 1)
        throw SqlError("Function " + e.text + " expects one argument" + atPosition(e));
    const Out a = expr(*e.args[0]);
    // Sum and Avg take the number form, so a yes/no argument is summed as a number; Count, Min and
    // Max keep the value form.
    const std::string arg = f == "sum" || f == "avg" ? numberOf(a) : valueOf(a);
    const std::string sql = f + "(" + (e.distinct ? "DISTINCT " : "") + arg + ")";
    if (f == "count")
        return {sql, FieldType::Integer};
    if (f == "avg")
        return {sql, FieldType::Float};
    // Sum over yes/no gives Integer; Min, Max and Sum of other types keep the argument's type.
    if (f == "sum" && a.type == FieldType::Boolean)
        return {sql, FieldType::Integer};
    return {sql, a.type};
}

JetRewriter::Out JetRewriter::function(const Expr &e)
{
    // Matching is case-insensitive for ASCII, so SUM, Sum and sum are the same function.
    const std::string f = lowerAscii(e.text);
    if (f == "count" || f == "sum" || f == "avg" || f == "min" || f == "max")
        return aggregate(e, f);
    if (e.star || e.distinct)
        throw SqlError("Function " + e.text + " does not accept " + (e.star ? "*" : "DISTINCT")
                       + atPosition(e));
    const auto &args = e.args;
    if (f == "iif") {
        if (args.size() != 3)
            throw SqlError("IIf expects three arguments" + atPosition(e));
        // For IIf(c, 1, 'x') the Integer branch is converted to text, while the result keeps type
        // Integer because the then-branch type wins unless it is Unknown.
        Out a = expr(*args[1]), b = expr(*args[2]);
        unifyText(a, b); // the engine's CASE has one result type; Jet's has none
        return {"(CASE WHEN " + condition(*args[0]) + " THEN " + valueOf(a) + " ELSE " + valueOf(b)
                        + " END)",
                a.type != FieldType::Unknown ? a.type : b.type};
    }
    if (f == "switch") {
        // Needs a non-empty, even number of arguments: each condition followed by its value.
        if (args.empty() || args.size() % 2 != 0)
            throw SqlError("Switch expects pairs of conditions and values" + atPosition(e));
        std::string sql = "(CASE";
        FieldType type = FieldType::Unknown;
        for (std::size_t i = 0; i < args.size(); i += 2) {
            const Out v = expr(*args[i + 1]);
            // The result type is that of the first value whose type is known.
            type = type == FieldType::Unknown ? v.type : type;
            sql += " WHEN " + condition(*args[i]) + " THEN " + valueOf(v);
            checkSize(sql);
        }
        return {sql + " END)", type}; // NULL when nothing matches, as in Jet
    }
    if (f == "isnull") {
        if (args.size() != 1)
            throw SqlError("IsNull expects one argument" + atPosition(e));
        return {"(" + value(*args[0]) + " IS NULL)", FieldType::Boolean, true};
    }
    std::vector<std::string> written;
    FieldType first = FieldType::Unknown;
    // Nz with one or two arguments has both written through unifyText; the one-argument form gets
    // an empty text as its second argument, so the dialect always receives two.
    if (f == "nz" && (args.size() == 1 || args.size() == 2)) {
        Out v = expr(*args[0]);
        Out other = args.size() == 2 ? expr(*args[1]) : Out{m_dialect.text(""), FieldType::Text};
        unifyText(v, other); // Nz(x) is an empty text for a Null of any type
        written = {valueOf(v)};
        if (args.size() == 2)
            written.push_back(valueOf(other));
        first = v.type;
    }
    // Starts after the arguments Nz already wrote, so none is rewritten twice and no parameter is
    // numbered twice; first holds the type of the first argument.
    for (std::size_t i = written.size(); i < args.size(); ++i) {
        const Out o = expr(*args[i]);
        if (written.empty())
            first = o.type;
        written.push_back(valueOf(o));
    }
    // a yes/no value reads True or False as text
    if ((f == "cstr" || f == "format") && written.size() == 1 && first == FieldType::Boolean)
        return {m_dialect.booleanText(written[0]), FieldType::Text};
    // and a date as General Date does: no time at midnight
    if ((f == "cstr" || f == "format") && written.size() == 1 && isDateType(first))
        return {m_dialect.function("format", {written[0], m_dialect.text("General Date")}),
                FieldType::Text};
    // The dialect returns an empty string for a name or argument count it lacks, which is reported
    // with the count given.
    std::string sql = m_dialect.function(f, written);
    if (sql.empty())
        throw SqlError("Unknown function " + e.text + " with " + std::to_string(args.size())
                       + " argument(s)" + atPosition(e));
    // Result type from the lookup table, or the first argument's type for names not in it.
    return {sql, functionType(f, first)};
}

// ---- queries -----------------------------------------------------------------------------

bool JetRewriter::needsSingleRowCheck(const Query &q) const
{
    // Whether a scalar subquery might give more than one row, so its result needs the dialect's
    // single-row check. A union always might, while a select without FROM, or TOP 1 without ORDER
    // BY or PERCENT, gives at most one; with ORDER BY, ties can add rows.
    if (q.branches.size() > 1)
        return true;
    const Select &s = *q.branches.front();
    if (s.from.empty() || (s.top == 1 && s.orderBy.empty() && !s.topPercent))
        return false;
    // An ungrouped select with any aggregate item returns exactly one row.
    if (s.groupBy.empty())
        for (const auto &item : s.items)
            if (isAggregate(*item.expr))
                return false; // one row of totals
    return true;
}

std::string JetRewriter::query(const Query &q, std::vector<OutputColumn> *columns)
{
    const bool isUnion = q.branches.size() > 1;
    std::string sql;
    std::vector<OutputColumn> firstColumns;
    // Branches are rewritten in order and joined with UNION or UNION ALL from unionAll[i - 1]; a
    // branch that carries its own ORDER BY or row limit goes through the dialect's unionBranch
    // when there are several.
    for (std::size_t i = 0; i < q.branches.size(); ++i) {
        SelectOut s = select(*q.branches[i]);
        if (i == 0)
            firstColumns = s.columns;
        else
            sql += q.unionAll[i - 1] ? " UNION ALL " : " UNION ";
        sql += (isUnion && s.wrapped) ? m_dialect.unionBranch(s.sql) : s.sql;
        checkSize(sql);
    }
    if (!q.orderBy.empty()) {
        std::vector<std::string> terms;
        for (const auto &o : q.orderBy) {
            const Expr &k = *o.expr;
            std::string term;
            // A number is a result column position and is written as is.
            if (k.kind == Expr::Kind::Number) {
                term = k.text;
            } else if (k.kind == Expr::Kind::Column) {
                // the first branch names the columns of the whole union
                OutputColumn named{k.text, FieldType::Unknown};
                // Matched case-insensitively against the first branch's output names; a name with
                // no match keeps its written spelling and Unknown type.
                for (const auto &c : firstColumns)
                    if (equalsIgnoreCase(c.name, k.text))
                        named = c;
                term = m_dialect.name(named.name);
                // Under the one-operand model every named term is marked, since the column's type
                // may not be known; otherwise only text columns are.
                if (m_dialect.caseRuleFollowsOneOperand() || isTextType(named.type))
                    term = m_dialect.caseInsensitive(term);
            } else {
                throw SqlError("ORDER BY of a UNION query must name a result column"
                               + atPosition(k));
            }
            terms.push_back(term + m_dialect.direction(o.descending));
        }
        sql = m_dialect.unionOrdered(sql, terms);
    }
    // Callers asking for columns (derived tables, scalar subqueries) get the first branch's names
    // and types.
    if (columns)
        *columns = std::move(firstColumns);
    return sql;
}

std::string JetRewriter::source(const FromItem &f, TableScope &scope, const std::string &crossed)
{
    const auto cross = [&](const std::string &leaf) {
        // A non-empty crossed text is cross-joined onto this leaf, so sources listed before a join
        // become part of its leftmost table.
        return crossed.empty() ? leaf : "(" + crossed + m_dialect.crossJoin() + leaf + ")";
    };
    switch (f.kind) {
    case FromItem::Kind::Table:
        // Registered in the scope before any ON condition is rewritten, so the condition can see
        // it.
        scope.addTable(f.name, f.alias);
        return cross(tableName(f.name) + (f.alias.empty() ? "" : " AS " + m_dialect.name(f.alias)));
    case FromItem::Kind::Subquery: {
        std::vector<OutputColumn> cols;
        // The derived query is rewritten first, inside its own nested scope, and its output
        // columns are registered under the written alias, empty or not.
        const std::string sql = "(" + query(*f.query, &cols) + ")";
        scope.addDerived(f.alias, std::move(cols));
        // every derived table gets a name: some engines refuse one without
        const std::string alias = f.alias.empty() ? "jet_d" + std::to_string(++m_derived) : f.alias;
        return cross(sql + " AS " + m_dialect.name(alias));
    }
    case FromItem::Kind::Join: {
        // Only the left side takes the crossed prefix. For FROM A, B INNER JOIN C ON p this yields
        // ((A cross B) INNER JOIN C ON p) in the dialect's cross-join form.
        const std::string l = source(*f.left, scope, crossed);
        const std::string r = source(*f.right, scope);
        // Rewritten after both sides are registered, so the condition can name either of them.
        const std::string on = condition(*f.on);
        return "(" + l + " " + f.joinType + " JOIN " + r + " ON " + on + ")";
    }
    }
    // Not reached for the three kinds handled above.
    return {};
}

std::string JetRewriter::fromList(const Select &s, TableScope &scope)
{
    // the sources before a join become its leftmost table, so that its ON sees them
    std::string sql;
    // Sources are registered in FROM order; a join absorbs everything before it, while a plain
    // table or derived table is appended with the dialect's cross join.
    for (const auto &f : s.from) {
        if (sql.empty())
            sql = source(*f, scope);
        else if (f->kind == FromItem::Kind::Join)
            sql = source(*f, scope, sql);
        else
            sql += m_dialect.crossJoin() + source(*f, scope);
        checkSize(sql);
    }
    return sql;
}

std::vector<std::string> JetRewriter::itemNames(const Select &s, const TableScope &scope,
                                                std::vector<OutputColumn> &columns)
{
    const auto plainName = [](const SelectItem &item) {
        return item.alias.empty() && item.expr->kind == Expr::Kind::Column;
    };
    std::vector<std::string> names;
    // Computed items without an alias are named Expr1000, Expr1001 and so on, counted per select.
    int exprNumber = 1000;
    for (const auto &item : s.items) {
        const Expr &e = *item.expr;
        std::string name;
        if (e.kind == Expr::Kind::Star) {
            std::vector<std::pair<std::string, OutputColumn>> expanded;
            if (scope.expandStar(e.qualifier, expanded))
                for (auto &c : expanded)
                    columns.push_back(c.second);
        } else if (!item.alias.empty()) {
            name = item.alias;
        } else if (e.kind == Expr::Kind::Column) {
            // same counts this item too, so a value above one means another unaliased item has the
            // same name; qualified items are then named A.Name, B.Name.
            int same = 0;
            for (const auto &other : s.items)
                same += plainName(other) && equalsIgnoreCase(other.expr->text, e.text);
            // Jet tells apart equal names from different tables by their qualifier
            name = (same > 1 && !e.qualifier.empty()) ? e.qualifier + "." + e.text : e.text;
        } else {
            name = "Expr" + std::to_string(exprNumber++);
        }
        names.push_back(name);
    }
    return names;
}

std::string JetRewriter::distinctRowGroups(const Select &s, const TableScope &scope, bool &distinct)
{
    // DISTINCTROW keeps one row per combination of source rows of the tables that supply output
    // columns: a row of a table joined twice still counts once. Tables that supply every column
    // make every row distinct already.
    std::vector<std::string> tables, supplying;
    // Every leaf source of the FROM list, to check whether each one supplies an output column.
    for (const auto &f : s.from)
        tableAliases(*f, tables);
    bool known = true;
    for (const auto &item : s.items) {
        if (item.expr->kind == Expr::Kind::Star && item.expr->qualifier.empty())
            return {}; // every table supplies columns
        std::vector<std::string> found;
        // Once one item cannot be resolved, known stays false and later items are no longer
        // scanned; the missing sources then lead to the DISTINCT fallback below.
        known = known && columnSources(*item.expr, scope, found);
        for (const auto &a : found) {
            bool seen = false;
            for (const auto &b : supplying)
                seen = seen || equalsIgnoreCase(a, b);
            if (!seen)
                supplying.push_back(a);
        }
    }
    bool all = true;
    for (const auto &t : tables) {
        bool found = false;
        for (const auto &a : supplying)
            found = found || equalsIgnoreCase(a, t);
        all = all && found;
    }
    // Nothing is needed when each source supplies an output column.
    if (known && all)
        return {};
    // Grouping, HAVING or an aggregate item also leave nothing to add.
    bool aggregated = !s.groupBy.empty() || s.having;
    for (const auto &item : s.items)
        aggregated = aggregated || isAggregate(*item.expr);
    if (aggregated)
        return {}; // grouped rows are distinct already
    std::vector<std::string> keys;
    // Each supplying table contributes its row identity columns, so SELECT DISTINCTROW A.x FROM A
    // INNER JOIN B ON … groups by A's row identity and shows each row of A once.
    for (const auto &a : supplying) {
        const std::vector<std::string> id
                = scope.isKnownTable(a)
                          ? m_dialect.rowIdentity(scope.qualifierSpelling(a), scope.keyOf(a))
                          : std::vector<std::string>();
        // A derived table, or a table the dialect gives no identity for, switches the whole select
        // to DISTINCT.
        if (id.empty()) { // a derived table has no row ids: its rows by value
            distinct = true;
            return {};
        }
        keys.insert(keys.end(), id.begin(), id.end());
    }
    // Sources not all known, or no key at all, also fall back to DISTINCT.
    if (!known || keys.empty()) {
        distinct = true;
        return {};
    }
    return " GROUP BY " + joined(keys);
}

std::string JetRewriter::orderTerm(const Select &s, const OrderItem &o,
                                   const std::vector<int> &itemParameters)
{
    std::string term;
    // The number branch runs first, so a numeric key never looks for an item.
    if (o.expr->kind == Expr::Kind::Number) {
        term = o.expr->text; // a result column position
    } else {
        // where the engine reads no result name inside an expression, the name stands for its
        // expression, written with the parameters it had in the list
        const Expr *k = o.expr.get();
        // When the engine reads result names inside expressions, the key is rewritten as written;
        // otherwise itemIndex finds the item it names, or -1.
        const int item = m_dialect.resultNamesInExpressions() ? -1 : itemIndex(s, *o.expr);
        if (item >= 0)
            k = s.items[std::size_t(item)].expr.get();
        // An item key is rewritten with the parameter count it had in the list, so a placeholder
        // in the item gets the same number again instead of a new one.
        const Out out = item >= 0 ? rewritten(*k, itemParameters[std::size_t(item)]) : expr(*k);
        term = valueOf(out);
        // The same marking rule as union ordering: the one-operand model decides by operand, the
        // other by text type.
        if (m_dialect.caseRuleFollowsOneOperand() ? needsNoCase(*k, out.type)
                                                  : isTextType(out.type))
            term = m_dialect.caseInsensitive(term);
    }
    return term + m_dialect.direction(o.descending);
}

int JetRewriter::itemIndex(const Select &s, const Expr &key) const
{
    // Matching is by pointer: a key that does not resolve to an item's expression is a different
    // node and gives -1.
    const Expr *k = orderKeyExpr(s, key);
    for (std::size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i].expr.get() == k)
            return int(i);
    return -1;
}

JetRewriter::Out JetRewriter::rewritten(const Expr &e, int parametersBefore)
{
    // The counter is set back to its value before the item, then restored, so a second rewrite
    // neither renumbers nor advances later placeholders.
    const int saved = m_parameters;
    m_parameters = parametersBefore;
    const Out out = expr(e);
    m_parameters = saved;
    return out;
}

const Expr *JetRewriter::orderKeyExpr(const Select &s, const Expr &key) const
{
    // ORDER BY 2 picks items[1]; a position outside 1..items.size() or pointing at a star is not
    // resolved here.
    if (key.kind == Expr::Kind::Number) {
        const long long k = std::atoll(key.text.c_str());
        if (k >= 1 && std::size_t(k) <= s.items.size()
            && s.items[std::size_t(k - 1)].expr->kind != Expr::Kind::Star)
            return s.items[std::size_t(k - 1)].expr.get();
    }
    // An unqualified name matches an item alias case-insensitively only when no source column has
    // that name, so source columns take precedence over aliases.
    if (key.kind == Expr::Kind::Column && key.qualifier.empty()
        && !(m_scope && m_scope->knowsColumn("", key.text)))
        for (const auto &item : s.items)
            if (!item.alias.empty() && equalsIgnoreCase(item.alias, key.text))
                return item.expr.get();
    return &key;
}

std::string JetRewriter::topWithTies(const Select &s, bool distinct, const std::string &rest,
                                     const std::vector<std::string> &names,
                                     const std::vector<int> &itemParameters, bool &done)
{
    // SQLite has no FETCH … WITH TIES: rank the rows in a subquery and keep rank <= n.
    done = false;
    std::vector<std::string> inner, outer;
    std::size_t n = 0;
    // Internal names jet_c0, jet_c1, … keep item names, duplicate names and order keys from
    // clashing across the levels.
    const auto add = [&](const std::string &sql, const std::string &name) {
        const std::string internal = "jet_c" + std::to_string(n++);
        inner.push_back(sql + " AS " + m_dialect.name(internal));
        outer.push_back(m_dialect.name(internal) + " AS " + m_dialect.name(name));
    };
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const Expr &e = *s.items[i].expr;
        if (e.kind != Expr::Kind::Star) {
            // written a second time: the same parameters as in the list, not further ones
            add(valueOf(rewritten(e, itemParameters[i])), names[i]);
            continue;
        }
        std::vector<std::pair<std::string, OutputColumn>> expanded;
        // m_scope here is the select's own scope, installed by select() before this call.
        if (!m_scope->expandStar(e.qualifier, expanded))
            return {}; // columns unknown: the caller falls back to LIMIT
        for (const auto &[alias, col] : expanded)
            add(m_dialect.name(alias) + "." + m_dialect.name(col.name), col.name);
    }
    std::vector<std::string> keys, window;
    for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
        // Order keys are resolved to item expressions and rewritten with the item's parameter
        // numbers, the same as orderTerm.
        const Expr &k = *orderKeyExpr(s, *s.orderBy[i].expr);
        const int item = itemIndex(s, *s.orderBy[i].expr);
        const Out out = item >= 0 ? rewritten(k, itemParameters[std::size_t(item)]) : expr(k);
        std::string sql = valueOf(out);
        if (m_dialect.caseRuleFollowsOneOperand() ? needsNoCase(k, out.type) : isTextType(out.type))
            sql = m_dialect.caseInsensitive(sql);
        const std::string key = m_dialect.name("jet_k" + std::to_string(i));
        keys.push_back(sql + " AS " + key);
        window.push_back(key + m_dialect.direction(s.orderBy[i].descending));
    }
    std::vector<std::string> innerAll = inner;
    innerAll.insert(innerAll.end(), keys.begin(), keys.end());
    // The first level carries DISTINCT and the FROM, WHERE, GROUP BY and HAVING text, so ranking
    // sees the rows the plain select would.
    const std::string level1
            = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + joined(innerAll) + rest;
    const std::string rank = m_dialect.name("jet_rank"), count = m_dialect.name("jet_count");
    // The second argument tells the dialect whether there are keys; TOP n PERCENT without ORDER BY
    // ranks over an empty window.
    std::string level2
            = "SELECT *, " + m_dialect.rankOver(joined(window), !window.empty()) + " AS " + rank;
    // Rows sharing the nth rank all pass, which keeps the ties Jet's TOP returns.
    std::string keep = rank + " <= " + std::to_string(s.top);
    if (s.topPercent) {
        level2 += ", count(*) OVER () AS " + count;
        // rank <= ceil(n% of the rows), in whole numbers
        keep = "(" + rank + " - 1) * 100 < " + std::to_string(s.top) + " * " + count;
    }
    level2 += " FROM (" + level1 + ") AS " + m_dialect.name("jet_rows");
    std::string sql = "SELECT " + joined(outer) + " FROM (" + level2 + ") AS "
                      + m_dialect.name("jet_ranked") + " WHERE " + keep;
    // The outer ORDER BY names the key columns of jet_ranked, which the outer select list drops.
    if (!window.empty())
        sql += " ORDER BY " + joined(window);
    done = true;
    return sql;
}

JetRewriter::SelectOut JetRewriter::select(const Select &s)
{
    // Chained to the enclosing scope so correlated references reach outer sources.
    TableScope scope(m_schema, m_scope);
    ScopeGuard guard(m_scope, &scope);
    SelectOut out;
    // FROM is rewritten before the items so its sources are known when item names resolve; this
    // order also fixes parameter numbering: FROM, items, WHERE, GROUP BY, HAVING.
    const std::string from = fromList(s, scope);
    const std::vector<std::string> names = itemNames(s, scope, out.columns);

    std::vector<std::string> items, itemValues;
    std::vector<OutputColumn> columns;
    std::vector<int> itemParameters;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const Expr &e = *s.items[i].expr;
        // A star item keeps an empty value, so GROUP BY matching below never rewrites it.
        itemValues.emplace_back();
        // The count before each item, reused when the item is written again for ORDER BY or
        // ranking.
        itemParameters.push_back(m_parameters);
        if (e.kind == Expr::Kind::Star) {
            items.push_back(e.qualifier.empty()
                                    ? "*"
                                    : m_dialect.name(scope.qualifierSpelling(e.qualifier)) + ".*");
            std::vector<std::pair<std::string, OutputColumn>> expanded;
            if (scope.expandStar(e.qualifier, expanded))
                for (auto &c : expanded)
                    columns.push_back(c.second);
            continue;
        }
        const Out o = expr(e);
        std::string item = valueOf(o);
        itemValues.back() = item;
        // Columns keep their own collation; only computed text is marked.
        if (s.distinct && isTextType(o.type) && e.kind != Expr::Kind::Column)
            item = m_dialect.caseInsensitive(item); // DISTINCT compares texts as Jet does
        items.push_back(item + " AS " + m_dialect.name(names[i]));
        columns.push_back({names[i], o.type});
    }
    // The columns built here, with their types, are what callers see.
    out.columns = std::move(columns);

    // A select without FROM has no FROM text.
    std::string rest = from.empty() ? "" : " FROM " + from;
    if (s.where)
        rest += " WHERE " + condition(*s.where);
    if (!s.groupBy.empty()) {
        std::vector<std::string> g;
        for (const auto &e : s.groupBy) {
            const Out o = expr(*e);
            // Non-text keys and plain columns are grouped as written; computed text is grouped
            // case-insensitively.
            if (!isTextType(o.type) || e->kind == Expr::Kind::Column) {
                g.push_back(valueOf(o));
                continue;
            }
            g.push_back(m_dialect.caseInsensitive(valueOf(o)));
            // where the marking is a type, the select items grouped by must carry it too
            for (std::size_t i = 0; i < items.size(); ++i)
                if (!m_dialect.caseRuleFollowsOneOperand() && !s.distinct
                    && itemValues[i] == valueOf(o))
                    items[i] = g.back() + " AS " + m_dialect.name(names[i]);
        }
        rest += " GROUP BY " + joined(g);
    }
    if (s.having)
        rest += " HAVING " + condition(*s.having);
    checkSize(rest);

    // DISTINCTROW is handled only when DISTINCT is not also given.
    bool distinct = s.distinct;
    if (s.distinctRow && !distinct)
        rest += distinctRowGroups(s, scope, distinct);

    // Empty when the dialect has no native with-ties clause; PERCENT always goes through ranking.
    const std::string withTies = s.topPercent ? "" : m_dialect.firstRowsWithTies(s.top);
    // TOP without ORDER BY and not PERCENT uses a plain row limit and never ranks.
    if (s.top > 0 && (!s.orderBy.empty() || s.topPercent) && withTies.empty()) {
        bool done = false;
        std::string sql = topWithTies(s, distinct, rest, names, itemParameters, done);
        // When ranking could not be built, the plain form below is used.
        if (done) {
            out.sql = sql;
            out.wrapped = true;
            checkSize(out.sql);
            return out;
        }
    }
    out.sql = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + joined(items) + rest;
    if (!s.orderBy.empty()) {
        std::vector<std::string> terms;
        for (const auto &o : s.orderBy)
            terms.push_back(orderTerm(s, o, itemParameters));
        out.sql += " ORDER BY " + joined(terms);
        // wrapped tells query() the branch has an ORDER BY or row limit, so in a union it goes
        // through unionBranch.
        out.wrapped = true;
    }
    if (s.top > 0) {
        // Without ordering TOP is a plain limit; with ordering it is the dialect's with-ties
        // clause.
        out.sql += s.orderBy.empty() ? m_dialect.limit(s.top) : withTies;
        out.wrapped = true;
    }
    checkSize(out.sql);
    return out;
}

// ---- statements --------------------------------------------------------------------------

std::string JetRewriter::insert(const Statement &st)
{
    // A join or derived table as target is refused.
    if (st.target->kind != FromItem::Kind::Table)
        throw SqlError("INSERT INTO needs a table name");
    const std::string &table = st.target->name;
    std::string sql = "INSERT INTO " + tableName(table);
    std::vector<FieldType> types;
    if (!st.columns.empty()) {
        // A scope holding only the target gives each listed column its catalogue spelling, and the
        // catalogue gives its type.
        TableScope target(m_schema, nullptr);
        target.addTable(table, {});
        std::vector<std::string> cols;
        for (const auto &c : st.columns) {
            cols.push_back(m_dialect.name(target.columnSpelling({}, c)));
            types.push_back(m_schema.columnType(table, c));
        }
        sql += " (" + joined(cols) + ")";
    } else if (const schema::TableDef *t = m_schema.table(table)) {
        // Without a column list, types follow the table definition by position; for an unknown
        // table no types are known.
        for (const auto &c : t->columns) // VALUES without a column list: by position
            types.push_back(c.type);
    }
    // Values and the source query are rewritten under an empty scope, so they do not resolve to
    // columns of the target table.
    TableScope empty(m_schema, nullptr);
    ScopeGuard guard(m_scope, &empty);
    if (st.query)
        return sql + " " + query(*st.query);
    std::vector<std::string> values;
    for (std::size_t i = 0; i < st.values.size(); ++i)
        values.push_back(
                assignedValue(*st.values[i], i < types.size() ? types[i] : FieldType::Unknown));
    return sql + " VALUES (" + joined(values) + ")";
}

std::string JetRewriter::update(const Statement &st)
{
    // UPDATE A INNER JOIN B ON c SET … becomes UPDATE A SET … FROM B WHERE c
    std::vector<const FromItem *> tables;
    std::vector<const Expr *> conditions;
    const FromItem *f = st.target.get();
    // Walks a left-deep join chain, inserting at the front, so (A JOIN B ON c1) JOIN C ON c2
    // yields tables A, B, C and conditions c1, c2.
    while (f->kind == FromItem::Kind::Join) {
        if (f->joinType != "INNER")
            throw SqlError("UPDATE with an outer join is not supported");
        if (f->right->kind != FromItem::Kind::Table)
            throw SqlError("UPDATE joins must name tables");
        tables.insert(tables.begin(), f->right.get());
        conditions.insert(conditions.begin(), f->on.get());
        f = f->left.get();
    }
    if (f->kind != FromItem::Kind::Table)
        throw SqlError("UPDATE needs a table name");
    tables.insert(tables.begin(), f);

    const auto aliasOf = [](const FromItem *t) { return t->alias.empty() ? t->name : t->alias; };
    const FromItem *target = tables.front();
    // The target is the first table unless the first assignment's qualifier names another alias.
    if (!st.assignments.front().qualifier.empty())
        for (const FromItem *t : tables)
            if (equalsIgnoreCase(aliasOf(t), st.assignments.front().qualifier))
                target = t;

    TableScope scope(m_schema, nullptr);
    for (const FromItem *t : tables)
        scope.addTable(t->name, t->alias);
    ScopeGuard guard(m_scope, &scope);

    std::vector<std::string> sets;
    for (const auto &a : st.assignments) {
        // Every assignment must be unqualified or name the target's alias or name.
        if (!a.qualifier.empty() && !equalsIgnoreCase(a.qualifier, aliasOf(target)))
            throw SqlError("UPDATE can change the columns of one table only");
        // The target column's type drives assignedValue's yes/no and date conversion.
        const FieldType type = scope.columnType(aliasOf(target), a.column);
        sets.push_back(m_dialect.name(scope.columnSpelling(aliasOf(target), a.column)) + " = "
                       + assignedValue(*a.value, type));
    }
    std::string sql = "UPDATE " + tableName(target->name)
                      + (target->alias.empty() ? "" : " AS " + m_dialect.name(target->alias))
                      + " SET " + joined(sets);
    std::vector<std::string> others, where;
    // The tables other than the target go into FROM, and the ON conditions plus any WHERE are
    // joined with AND.
    for (const FromItem *t : tables)
        if (t != target)
            others.push_back(tableName(t->name)
                             + (t->alias.empty() ? "" : " AS " + m_dialect.name(t->alias)));
    if (!others.empty())
        sql += " FROM " + joined(others);
    for (const Expr *c : conditions)
        where.push_back(condition(*c));
    if (st.where)
        where.push_back(condition(*st.where));
    if (!where.empty())
        sql += " WHERE " + joined(where, " AND ");
    return sql;
}

std::string JetRewriter::remove(const Statement &st)
{
    // Only a single table is accepted; its alias is kept so WHERE can use it.
    if (st.target->kind != FromItem::Kind::Table)
        throw SqlError("DELETE with a join is not supported: use WHERE … IN (SELECT …)");
    TableScope scope(m_schema, nullptr);
    scope.addTable(st.target->name, st.target->alias);
    ScopeGuard guard(m_scope, &scope);
    std::string sql = "DELETE FROM " + tableName(st.target->name)
                      + (st.target->alias.empty() ? "" : " AS " + m_dialect.name(st.target->alias));
    if (st.where)
        sql += " WHERE " + condition(*st.where);
    return sql;
}

std::string JetRewriter::statement(const Statement &st)
{
    std::string sql;
    // Dispatches on the statement kind; the final size check covers text built outside expression
    // steps.
    switch (st.kind) {
    case Statement::Kind::Select:
        sql = query(*st.query);
        break;
    case Statement::Kind::Insert:
        sql = insert(st);
        break;
    case Statement::Kind::Update:
        sql = update(st);
        break;
    case Statement::Kind::Delete:
        sql = remove(st);
        break;
    }
    checkSize(sql);
    return sql;
}

std::string JetRewriter::firstTable(const Statement &st) const
{
    // For INSERT, UPDATE and DELETE the target decides, even when an INSERT has a source query.
    const FromItem *f = st.kind == Statement::Kind::Select ? nullptr : st.target.get();
    const Query *q = st.query.get();
    // For SELECT, follows the first branch's leftmost FROM source down through derived tables
    // until a table or join is found.
    while (!f && q) { // a derived table names its tables inside
        const Select &s = *q->branches.front();
        // A select without FROM at any depth names no table.
        if (s.from.empty())
            return {};
        const FromItem &first = leftmost(*s.from.front());
        if (first.kind == FromItem::Kind::Subquery)
            q = first.query.get();
        else
            f = &first;
    }
    if (!f)
        return {};
    const FromItem &t = leftmost(*f);
    if (t.kind != FromItem::Kind::Table)
        return {};
    const schema::TableDef *def = m_schema.table(t.name);
    // The catalogue's spelling when the table is known, otherwise the name as written; empty when
    // the leftmost source is not a table.
    return def ? def->name : t.name;
}

} // namespace ko::jet
