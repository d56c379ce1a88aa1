/*
 * Writes each piece of SQL the Jet rewriter asks for in PostgreSQL's spelling: quoted names and
 * literals, Jet operators and functions, ordering, limits and unions. Each method takes SQL
 * fragments that are already written and returns a new fragment. Operands are wrapped in casts so
 * that PostgreSQL's strict typing gives the intended result. Function calls go through the
 * mappings table, whose templates call jet_* helpers that must already exist in the database, and
 * case-insensitive comparison relies on the citext type.
 */
#include "jet/PostgresDialect.h"

#include "jet/FunctionTemplate.h"

#include <algorithm>
#include <array>

namespace ko::jet {

namespace {

// Jet names (lower case) and how PostgreSQL spells them; jet_* come from postgresJetFunctions().
// Text arguments are cast to text where a citext overload would compare without case.
constexpr std::array<FunctionTemplate, 63> mappings = {{
        {"nz", 1, "coalesce($1, '')"},
        {"nz", 2, "coalesce($1, $2)"},
        {"date", 0, "CAST(current_date AS timestamp(0))"},
        {"now", 0, "localtimestamp(0)"},
        {"time", 0, "(DATE '1899-12-30' + localtime(0))"},
        {"year", 1, "CAST(extract(year FROM CAST($1 AS timestamp)) AS integer)"},
        {"month", 1, "CAST(extract(month FROM CAST($1 AS timestamp)) AS integer)"},
        {"day", 1, "CAST(extract(day FROM CAST($1 AS timestamp)) AS integer)"},
        {"hour", 1, "CAST(extract(hour FROM CAST($1 AS timestamp)) AS integer)"},
        {"minute", 1, "CAST(extract(minute FROM CAST($1 AS timestamp)) AS integer)"},
        {"second", 1, "CAST(floor(extract(second FROM CAST($1 AS timestamp))) AS integer)"},
        {"weekday", 1, "(CAST(extract(dow FROM CAST($1 AS timestamp)) AS integer) + 1)"},
        {"weekday", 2, "jet_datepart('w', $1, $2)"},
        {"dateadd", -1, "jet_dateadd($*)"},
        {"datediff", -1, "jet_datediff($*)"},
        {"datepart", -1, "jet_datepart($*)"},
        {"dateserial", 3, "jet_dateserial($1, $2, $3)"},
        {"datevalue", 1, "date_trunc('day', CAST($1 AS timestamp))"},
        {"cdate", 1, "CAST($1 AS timestamp(0))"},
        {"cvdate", 1, "CAST($1 AS timestamp(0))"},
        {"format", 1, "CAST($1 AS text)"},
        {"format", -1, "jet_format($*)"},
        {"left", 2, "left(CAST($1 AS text), CAST($2 AS integer))"},
        {"right", 2, "right(CAST($1 AS text), CAST($2 AS integer))"},
        {"mid", 2, "substr(CAST($1 AS text), CAST($2 AS integer))"},
        {"mid", 3, "substr(CAST($1 AS text), CAST($2 AS integer), CAST($3 AS integer))"},
        {"len", 1, "length(CAST($1 AS text))"},
        {"instr", -1, "jet_instr($*)"},
        {"trim", 1, "btrim(CAST($1 AS text), ' ')"},
        {"ltrim", 1, "ltrim(CAST($1 AS text), ' ')"},
        {"rtrim", 1, "rtrim(CAST($1 AS text), ' ')"},
        {"ucase", 1, "upper(CAST($1 AS text))"},
        {"lcase", 1, "lower(CAST($1 AS text))"},
        {"space", 1, "repeat(' ', CAST($1 AS integer))"},
        {"replace", 3, "replace(CAST($1 AS text), CAST($2 AS text), CAST($3 AS text))"},
        {"string", 2, "jet_string($1, $2)"},
        {"asc", 1, "ascii(CAST($1 AS text))"},
        {"chr", 1, "chr(CAST($1 AS integer))"},
        {"chrw", 1, "chr(CAST($1 AS integer))"},
        {"cint", 1, "jet_cint($1)"},
        {"clng", 1, "jet_cint($1)"},
        {"cbyte", 1, "jet_cint($1)"},
        {"cdbl", 1, "CAST($1 AS double precision)"},
        {"csng", 1, "CAST($1 AS double precision)"},
        {"cdec", 1, "CAST($1 AS double precision)"},
        {"ccur", 1, "jet_round(CAST($1 AS double precision), 4)"},
        {"cstr", 1, "CAST($1 AS text)"},
        {"cbool", 1, "(CAST($1 AS double precision) <> 0)"},
        {"val", 1, "jet_val(CAST($1 AS text))"},
        {"str", 1, "jet_str($1)"},
        {"round", 1, "jet_round($1)"},
        {"round", 2, "jet_round($1, $2)"},
        {"int", 1, "CAST(floor(CAST($1 AS double precision)) AS bigint)"},
        {"fix", 1, "CAST(trunc(CAST($1 AS double precision)) AS bigint)"},
        {"abs", 1, "abs($1)"},
        {"sgn", 1, "CAST(sign($1) AS integer)"},
        {"sqr", 1, "sqrt(CAST($1 AS double precision))"},
        {"stdev", 1, "stddev_samp($1)"},
        {"stdevp", 1, "stddev_pop($1)"},
        {"var", 1, "var_samp($1)"},
        {"varp", 1, "var_pop($1)"},
        {"first", 1, "jet_first($1)"},
        {"last", 1, "jet_last($1)"},
}};

// Used throughout so that operands reach PostgreSQL operators and functions with the type the
// rewrite needs.
std::string cast(const std::string &value, std::string_view type)
{
    return "CAST(" + value + " AS " + std::string(type) + ")";
}

} // namespace

// Doubling each inner double quote keeps the name from ending early: a"b becomes "a""b".
std::string PostgresDialect::name(std::string_view identifier) const
{
    std::string out = "\"";
    for (char c : identifier) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string PostgresDialect::text(std::string_view value) const
{
    // a standard string: backslashes are plain characters, only quotes are doubled
    std::string out = "'";
    // Example: O'Brien becomes 'O''Brien'.
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// The quoted text is typed as a timestamp, so it compares and adds as a date rather than as a
// string.
std::string PostgresDialect::date(std::string_view stored) const
{
    return "TIMESTAMP " + text(stored);
}

std::string PostgresDialect::boolean(bool value) const
{
    return value ? "true" : "false";
}

std::string PostgresDialect::conditionValue(const std::string &condition) const
{
    return condition; // yes/no values are booleans here, and clients receive booleans
}

// A yes/no value is already a boolean, so the test is the value or its negation; a NULL stays NULL
// either way.
std::string PostgresDialect::yesNoTest(const std::string &value, bool wantTrue) const
{
    return wantTrue ? value : "(NOT " + value + ")";
}

// citext compares without regard to letter case and needs the citext extension in the database.
std::string PostgresDialect::caseInsensitive(const std::string &operand) const
{
    return cast(operand, "citext");
}

std::string PostgresDialect::concat(const std::vector<std::string> &parts) const
{
    // concat() skips NULLs and takes at most 100 arguments; a nested chunk is NULL only when
    // all of its parts are, so chunks keep Jet's rule
    constexpr std::size_t chunk = 90;
    // Example: 200 parts become chunks of 90, 90 and 20, each written as its own nested
    // expression, and the outer call joins the three results. Each part appears twice in the
    // output, once in coalesce and once in concat, so the text doubles at every nesting level.
    if (parts.size() > chunk) {
        std::vector<std::string> chunks;
        for (std::size_t i = 0; i < parts.size(); i += chunk)
            chunks.push_back(concat(std::vector<std::string>(
                    parts.begin() + long(i),
                    parts.begin() + long(std::min(parts.size(), i + chunk)))));
        return concat(chunks);
    }
    const std::string list = joinedArguments(parts);
    // coalesce is NULL only when every part is NULL, so the whole is NULL only then; otherwise
    // concat joins the parts that are not NULL.
    return "(CASE WHEN coalesce(" + list + ") IS NULL THEN NULL ELSE concat(" + list + ") END)";
}

// Unlike concat(), || gives NULL when either side is NULL; the casts let numbers and dates be
// joined as text.
std::string PostgresDialect::textPlus(const std::string &a, const std::string &b) const
{
    return "(" + cast(a, "text") + " || " + cast(b, "text") + ")";
}

// Casting only the dividend makes PostgreSQL divide in floating point, so 7 / 2 gives 3.5 rather
// than 3.
std::string PostgresDialect::floatDivide(const std::string &a, const std::string &b) const
{
    return "(" + cast(a, "double precision") + " / " + b + ")";
}

std::string PostgresDialect::intDivide(const std::string &a, const std::string &b) const
{
    return "(jet_cint(" + a + ") / jet_cint(" + b + "))";
}

// Both sides are rounded the same way before %, so 7.6 and 2.4 become 8 % 2, which is 0.
std::string PostgresDialect::modulo(const std::string &a, const std::string &b) const
{
    return "(jet_cint(" + a + ") % jet_cint(" + b + "))";
}

std::string PostgresDialect::power(const std::string &a, const std::string &b) const
{
    return "power(" + cast(a, "double precision") + ", " + cast(b, "double precision") + ")";
}

// In PostgreSQL ^ raises to a power, so it is written as #, the bitwise exclusive or; any other
// operator character is copied unchanged.
std::string PostgresDialect::bitwise(char op, const std::string &a, const std::string &b) const
{
    const std::string sqlOp = op == '^' ? "#" : std::string(1, op);
    return "(jet_cint(" + a + ") " + sqlOp + " jet_cint(" + b + "))";
}

std::string PostgresDialect::bitNot(const std::string &a) const
{
    return "(~ jet_cint(" + a + "))";
}

// Multiplying the day count by a one-day interval keeps fractions, so 1.5 adds 36 hours.
std::string PostgresDialect::datePlusDays(const std::string &date, const std::string &days) const
{
    return "(" + cast(date, "timestamp") + " + " + cast(days, "double precision")
           + " * INTERVAL '1 day')";
}

// Subtracting two timestamps gives an interval; its length in seconds divided by 86400 gives days,
// so 36 hours gives 1.5.
std::string PostgresDialect::dateMinusDate(const std::string &a, const std::string &b) const
{
    return "(CAST(extract(epoch FROM " + cast(a, "timestamp") + " - " + cast(b, "timestamp")
           + ") AS double precision) / 86400)";
}

// Example: with b at 1900-01-01, b minus day zero is two days, so the result is a moved two days
// later.
std::string PostgresDialect::datePlusDate(const std::string &a, const std::string &b) const
{
    // the serial numbers add up: b counts from Jet's day zero
    return "(" + cast(a, "timestamp") + " + (" + cast(b, "timestamp")
           + " - TIMESTAMP '1899-12-30 00:00:00'))";
}

// Because the CASE has no ELSE, a NULL value stays NULL instead of becoming 'False'.
std::string PostgresDialect::booleanText(const std::string &value) const
{
    return "(CASE WHEN " + value + " THEN 'True' WHEN NOT " + value + " THEN 'False' END)";
}

std::string PostgresDialect::like(const std::string &value, const std::string &pattern,
                                  const std::string *literal) const
{
    // ILIKE reads % and _ as Jet does; ESCAPE '' keeps the backslash a plain character
    if (literal && literal->find('[') == std::string::npos)
        return cast(value, "text") + " ILIKE " + pattern + " ESCAPE ''";
    // Patterns that are not literals, or that contain a [charlist], go to jet_like, which also
    // reads [!…] as a negated list.
    return "jet_like(" + cast(value, "text") + ", " + cast(pattern, "text") + ")";
}

// Passes the call and its written arguments to expandFunction with this dialect's mappings table,
// where names such as nz, mid and round have one entry per argument count.
std::string PostgresDialect::function(std::string_view jetName,
                                      const std::vector<std::string> &args) const
{
    return expandFunction(mappings, jetName, args);
}

// row_number() numbers every row on its own; rank() gives equal ORDER BY values the same number
// and skips ahead, as in 1, 1, 3. An empty orderBy gives OVER ().
std::string PostgresDialect::rankOver(const std::string &orderBy, bool withTies) const
{
    const std::string window = orderBy.empty() ? "()" : "(ORDER BY " + orderBy + ")";
    return std::string(withTies ? "rank()" : "row_number()") + " OVER " + window;
}

std::string PostgresDialect::limit(long long n) const
{
    return " LIMIT " + std::to_string(n);
}

// WITH TIES depends on an ORDER BY in the same query to decide which rows tie with the last one.
std::string PostgresDialect::firstRowsWithTies(long long n) const
{
    return " FETCH FIRST " + std::to_string(n) + " ROWS WITH TIES";
}

// PostgreSQL sorts NULL above every value. These clauses put NULLs first when ascending and last
// when descending, so they are treated as the smallest value.
std::string PostgresDialect::direction(bool descending) const
{
    return descending ? " DESC NULLS LAST" : " NULLS FIRST";
}

// Placeholders are numbered, so parameter 1 is written $1.
std::string PostgresDialect::parameter(int n) const
{
    return "$" + std::to_string(n);
}

// Numbers and text count as true when they are not zero; text is cast to double precision first.
// Any other type, such as a boolean, is returned unchanged.
std::string PostgresDialect::truth(const std::string &value, FieldType type) const
{
    if (isNumericType(type))
        return "(" + value + " <> 0)";
    if (isTextType(type))
        return "(" + cast(value, "double precision") + " <> 0)";
    return value;
}

// Casting a boolean to integer gives 1 or 0; the negation turns true into -1 and leaves false as
// 0.
std::string PostgresDialect::booleanAsNumber(const std::string &value) const
{
    return "(- " + cast(value, "integer") + ")";
}

// A boolean becomes '-1' or '0' rather than 'true' or 'false'; text is returned without a cast.
std::string PostgresDialect::asText(const std::string &value, FieldType type) const
{
    if (isTextType(type))
        return value;
    if (type == FieldType::Boolean)
        return cast(booleanAsNumber(value), "text");
    return cast(value, "text");
}

bool PostgresDialect::caseRuleFollowsOneOperand() const
{
    return false;
}

// SYMMETRIC accepts the bounds in either order, so 5 BETWEEN SYMMETRIC 10 AND 1 is true.
std::string PostgresDialect::betweenSymmetric(const std::string &x, const std::string &lo,
                                              const std::string &hi, bool negated) const
{
    return "(" + x + (negated ? " NOT" : "") + " BETWEEN SYMMETRIC " + lo + " AND " + hi + ")";
}

std::string PostgresDialect::singleRow(const std::string &subquery, const std::string &) const
{
    return subquery; // PostgreSQL refuses a scalar subquery of several rows itself
}

// The parentheses let each branch keep its own ORDER BY or LIMIT inside the UNION.
std::string PostgresDialect::unionBranch(const std::string &select) const
{
    return "(" + select + ")";
}

// Reading the union as a derived table named jet_union turns its ORDER BY into an ordinary one on
// the outer SELECT.
std::string PostgresDialect::unionOrdered(const std::string &unionSql,
                                          const std::vector<std::string> &terms) const
{
    // a UNION's own ORDER BY takes bare result names only, not the casts that ignore case
    return "SELECT * FROM (" + unionSql + ") AS " + name("jet_union") + " ORDER BY "
           + joinedArguments(terms);
}

// Each key column is qualified by the alias, and both are quoted, so alias t and key id give
// "t"."id".
std::vector<std::string> PostgresDialect::rowIdentity(const std::string &alias,
                                                      const std::vector<std::string> &key) const
{
    std::vector<std::string> out;
    for (const auto &k : key)
        out.push_back(name(alias) + "." + name(k));
    return out;
}

bool PostgresDialect::commaNeedsCrossJoin() const
{
    return true;
}

} // namespace ko::jet
