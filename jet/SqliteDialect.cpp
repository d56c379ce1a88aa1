/*
 * Writes the SQLite form of each construct the rewriter has settled on, mostly wrapping operands
 * in parentheses so that any result can sit inside a larger expression. Where SQLite's own
 * operators differ from Jet's, the text calls the jet_* functions and the case-ignoring collation
 * that registerJetFunctions adds to the connection, so statements from this dialect only run on a
 * connection prepared that way. Jet function calls are looked up in the mappings table, whose rows
 * pair a lower-case Jet name and an argument count (-1 for any count, written through $*) with
 * SQLite text in which $1 and $2 stand for the written arguments.
 */
#include "jet/SqliteDialect.h"

#include "jet/FunctionTemplate.h"
#include "jet/SqliteJetFunctions.h"

#include <algorithm>
#include <array>

namespace ko::jet {

namespace {

std::string joined(const std::vector<std::string> &args)
{
    return joinedArguments(args);
}

// Jet names (lower case) and how SQLite spells them; jet_* are registered C functions.
constexpr std::array<FunctionTemplate, 61> mappings = {{
        {"nz", 1, "coalesce($1, '')"},
        {"nz", 2, "coalesce($1, $2)"},
        {"date", 0, "datetime('now', 'localtime', 'start of day')"},
        {"now", 0, "datetime('now', 'localtime')"},
        {"time", 0, "('1899-12-30 ' || time('now', 'localtime'))"},
        {"year", 1, "CAST(strftime('%Y', $1) AS INTEGER)"},
        {"month", 1, "CAST(strftime('%m', $1) AS INTEGER)"},
        {"day", 1, "CAST(strftime('%d', $1) AS INTEGER)"},
        {"hour", 1, "CAST(strftime('%H', $1) AS INTEGER)"},
        {"minute", 1, "CAST(strftime('%M', $1) AS INTEGER)"},
        {"second", 1, "CAST(strftime('%S', $1) AS INTEGER)"},
        {"weekday", 1, "(CAST(strftime('%w', $1) AS INTEGER) + 1)"},
        {"weekday", 2, "jet_datepart('w', $1, $2)"},
        {"dateadd", -1, "jet_dateadd($*)"},
        {"datediff", -1, "jet_datediff($*)"},
        {"datepart", -1, "jet_datepart($*)"},
        {"dateserial", -1, "jet_dateserial($*)"},
        {"datevalue", 1, "jet_datevalue($1)"},
        {"cdate", -1, "jet_cdate($*)"},
        {"cvdate", -1, "jet_cdate($*)"},
        {"format", -1, "jet_format($*)"},
        {"left", -1, "jet_left($*)"},
        {"right", -1, "jet_right($*)"},
        {"mid", -1, "jet_mid($*)"},
        {"len", 1, "length($1)"},
        {"instr", -1, "jet_instr($*)"},
        {"trim", 1, "trim($1, ' ')"},
        {"ltrim", 1, "ltrim($1, ' ')"},
        {"rtrim", 1, "rtrim($1, ' ')"},
        {"ucase", 1, "jet_ucase($1)"},
        {"lcase", 1, "jet_lcase($1)"},
        {"space", 1, "jet_space($1)"},
        {"replace", 3, "replace($1, $2, $3)"},
        {"replace", -1, "jet_replace($*)"},
        {"string", 2, "jet_string($1, $2)"},
        {"asc", 1, "unicode($1)"},
        {"chr", 1, "char($1)"},
        {"chrw", 1, "char($1)"},
        {"cint", 1, "jet_cint($1)"},
        {"clng", 1, "jet_cint($1)"},
        {"cbyte", 1, "jet_cint($1)"},
        {"cdbl", 1, "jet_cdbl($1)"},
        {"csng", 1, "jet_cdbl($1)"},
        {"ccur", 1, "jet_ccur($1)"},
        {"cdec", 1, "jet_cdbl($1)"},
        {"cstr", 1, "jet_cstr($1)"},
        {"cbool", 1, "jet_cbool($1)"},
        {"val", 1, "jet_val($1)"},
        {"str", 1, "jet_str($1)"},
        {"round", -1, "jet_round($*)"},
        {"int", 1, "jet_int($1)"},
        {"fix", 1, "jet_fix($1)"},
        {"abs", 1, "abs($1)"},
        {"sgn", 1, "sign($1)"},
        {"sqr", 1, "jet_sqr($1)"},
        {"stdev", 1, "jet_stdev($1)"},
        {"stdevp", 1, "jet_stdevp($1)"},
        {"var", 1, "jet_var($1)"},
        {"varp", 1, "jet_varp($1)"},
        {"first", 1, "jet_first($1)"},
        {"last", 1, "jet_last($1)"},
}};

} // namespace

// The stored "YYYY-MM-DD HH:MM:SS" text goes in as an ordinary string literal, a layout that
// SQLite's julianday also reads directly.
std::string SqliteDialect::date(std::string_view stored) const
{
    return text(stored);
}

std::string SqliteDialect::boolean(bool value) const
{
    // Jet's True is -1, the same -1/0 that booleanAsNumber takes to be stored already.
    return value ? "-1" : "0";
}

std::string SqliteDialect::conditionValue(const std::string &condition) const
{
    // SQLite's comparisons give 1 or 0, so negating them yields Jet's -1/0: (-(a > b)) is -1 when
    // a > b, and a NULL condition stays NULL.
    return "(-" + condition + ")";
}

// A NULL value gives NULL for both tests, so it matches neither Yes nor No.
std::string SqliteDialect::yesNoTest(const std::string &value, bool wantTrue) const
{
    // Any non-zero value is Yes: data written as 1 must match as well as -1.
    return "(" + value + (wantTrue ? " <> 0)" : " = 0)");
}

std::string SqliteDialect::caseInsensitive(const std::string &operand) const
{
    // registerJetFunctions registers the collation under the same textCollation name, and it
    // compares through UnicodeCase::compare.
    return operand + " COLLATE " + textCollation;
}

std::string SqliteDialect::concat(const std::vector<std::string> &parts) const
{
    // SQLite takes at most 127 arguments per call; a nested jet_concat is NULL only when all of
    // its parts are, and the outer call skips NULLs, so the chunks keep Jet's rule.
    return chunkedCall(parts, 100, [](const std::vector<std::string> &chunk) {
        return "jet_concat(" + joined(chunk) + ")";
    });
}

// Unlike concat, SQLite's || gives NULL as soon as either side is NULL.
std::string SqliteDialect::textPlus(const std::string &a, const std::string &b) const
{
    return "(" + a + " || " + b + ")";
}

std::string SqliteDialect::floatDivide(const std::string &a, const std::string &b) const
{
    // The CAST stops SQLite from dividing two integers as integers, so 7 / 2 gives 3.5 rather than
    // 3. SQLite gives NULL, not an error, for a division by zero.
    return "(CAST(" + a + " AS REAL) / " + b + ")";
}

std::string SqliteDialect::intDivide(const std::string &a, const std::string &b) const
{
    return "(jet_cint(" + a + ") / jet_cint(" + b + "))";
}

std::string SqliteDialect::modulo(const std::string &a, const std::string &b) const
{
    // The rounding is the same as in intDivide. SQLite's % takes the sign of the left operand, so
    // -7 Mod 2 is -1.
    return "(jet_cint(" + a + ") % jet_cint(" + b + "))";
}

std::string SqliteDialect::power(const std::string &a, const std::string &b) const
{
    // jet_pow raises Invalid procedure call where the power has no real value, such as (-8) ^ 0.5,
    // and returns whole results as integers.
    return "jet_pow(" + a + ", " + b + ")";
}

std::string SqliteDialect::bitwise(char op, const std::string &a, const std::string &b) const
{
    // OR counts each set bit once and AND holds the bits set in both, so their difference is XOR:
    // 6 and 3 give 7 - 2 = 5.
    if (op == '^') // no XOR operator in SQLite
        return "((" + a + " | " + b + ") - (" + a + " & " + b + "))";
    return "(" + a + " " + op + " " + b + ")";
}

std::string SqliteDialect::bitNot(const std::string &a) const
{
    return "(~" + a + ")";
}

std::string SqliteDialect::datePlusDays(const std::string &date, const std::string &days) const
{
    // With the interval 'd', jet_dateadd turns the day count into rounded seconds, so a fraction
    // counts: 1.5 days adds 36 hours.
    return "jet_dateadd('d', " + days + ", " + date + ")";
}

std::string SqliteDialect::dateMinusDate(const std::string &a, const std::string &b) const
{
    // julianday gives fractional days, so the difference keeps the time of day: noon on one day
    // minus midnight of the day before is 1.5.
    return "(julianday(" + a + ") - julianday(" + b + "))";
}

std::string SqliteDialect::datePlusDate(const std::string &a, const std::string &b) const
{
    return "jet_dateplus(" + a + ", " + b + ")";
}

std::string SqliteDialect::booleanText(const std::string &value) const
{
    return "jet_booltext(" + value + ")";
}

std::string SqliteDialect::like(const std::string &value, const std::string &pattern,
                                const std::string *) const
{
    // jet_like takes the pattern first. The literal goes unused because jet_like reads any pattern
    // at run time.
    return "jet_like(" + pattern + ", " + value + ")";
}

std::string SqliteDialect::function(std::string_view jetName,
                                    const std::vector<std::string> &args) const
{
    // An empty string, when no row of the table fits this name and argument count, tells the
    // rewriter that SQLite has nothing for the function.
    return expandFunction(mappings, jetName, args);
}

std::string SqliteDialect::firstRowsWithTies(long long) const
{
    // SQLite's LIMIT has no WITH TIES form, so this is always empty and the rewriter ranks the
    // rows itself.
    return {};
}

std::string SqliteDialect::direction(bool descending) const
{
    // ASC is SQLite's default, so an ascending sort writes nothing.
    return descending ? " DESC" : ""; // SQLite sorts Null first already
}

// parameter(2) gives "?2". Writing ?2 twice binds the same value in both places, which a plain ?
// could not do.
std::string SqliteDialect::parameter(int n) const
{
    // Numbered: a rewrite may write an expression twice or out of the text's order.
    return "?" + std::to_string(n);
}

std::string SqliteDialect::truth(const std::string &value, FieldType) const
{
    return value; // any non-zero value is true, as in Jet
}

std::string SqliteDialect::booleanAsNumber(const std::string &value) const
{
    return value; // stored as -1/0 already
}

std::string SqliteDialect::asText(const std::string &value, FieldType) const
{
    return value; // the registered functions convert as Jet does
}

bool SqliteDialect::caseRuleFollowsOneOperand() const
{
    // In SQLite an explicit COLLATE on either side of a comparison governs it, so caseInsensitive
    // need only mark one operand.
    return true;
}

std::string SqliteDialect::betweenSymmetric(const std::string &x, const std::string &lo,
                                            const std::string &hi, bool negated) const
{
    // With two arguments, min and max are SQLite's scalar functions, so x BETWEEN 10 AND 1 tests
    // 1..10. If either bound is NULL, both become NULL.
    return "(" + x + (negated ? " NOT" : "") + " BETWEEN min(" + lo + ", " + hi + ") AND max(" + lo
           + ", " + hi + "))";
}

// jet_single raises an error on a second row and gives NULL when there is none. The column is
// quoted through name().
std::string SqliteDialect::singleRow(const std::string &subquery, const std::string &column) const
{
    // SQLite would take the first of several rows where Jet refuses the query
    return "(SELECT jet_single(" + name(column) + ") FROM " + subquery + ")";
}

std::string SqliteDialect::unionBranch(const std::string &select) const
{
    // a compound allows LIMIT and ORDER BY only at its end
    return "SELECT * FROM (" + select + ")";
}

std::string SqliteDialect::unionOrdered(const std::string &unionSql,
                                        const std::vector<std::string> &terms) const
{
    // The ORDER BY goes after the last branch, the only place a compound SELECT in SQLite accepts
    // one.
    return unionSql + " ORDER BY " + joined(terms);
}

std::vector<std::string> SqliteDialect::rowIdentity(const std::string &alias,
                                                    const std::vector<std::string> &) const
{
    // Each row is identified by its rowid, and the key columns go unused.
    return {name(alias) + ".rowid"};
}

bool SqliteDialect::resultNamesInExpressions() const
{
    return true;
}

std::string SqliteDialect::crossJoin() const
{
    return ", "; // SQLite's CROSS JOIN would also fix the order the planner joins in
}

} // namespace ko::jet
