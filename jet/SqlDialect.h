#pragma once

#include "shared/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace ko::jet {

/// How one engine spells the constructs the rewriter has decided on. The rewriter
/// (JetRewriter) makes every type-dependent decision; a dialect only writes text.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    virtual std::string name(std::string_view identifier) const = 0;
    virtual std::string text(std::string_view value) const = 0;
    /// stored: "YYYY-MM-DD HH:MM:SS"
    virtual std::string date(std::string_view stored) const = 0;
    virtual std::string boolean(bool value) const = 0;
    /// The -1/0 value of a condition, for select lists and assignments.
    virtual std::string conditionValue(const std::string &condition) const = 0;
    /// A yes/no column (or value) tested for true or false.
    virtual std::string yesNoTest(const std::string &value, bool wantTrue) const = 0;
    /// A text operand compared without regard to case.
    virtual std::string caseInsensitive(const std::string &operand) const = 0;

    /// Jet's &: NULL only when every part is NULL.
    virtual std::string concat(const std::vector<std::string> &parts) const = 0;
    virtual std::string textPlus(const std::string &a, const std::string &b) const = 0;
    virtual std::string floatDivide(const std::string &a, const std::string &b) const = 0;
    virtual std::string intDivide(const std::string &a, const std::string &b) const = 0;
    virtual std::string modulo(const std::string &a, const std::string &b) const = 0;
    virtual std::string power(const std::string &a, const std::string &b) const = 0;
    virtual std::string bitwise(char op, const std::string &a, const std::string &b) const = 0;
    virtual std::string bitNot(const std::string &a) const = 0;
    virtual std::string datePlusDays(const std::string &date, const std::string &days) const = 0;
    virtual std::string dateMinusDate(const std::string &a, const std::string &b) const = 0;
    /// date + date: the sum of the serial numbers, as a date (a date plus a time of day).
    virtual std::string datePlusDate(const std::string &a, const std::string &b) const = 0;
    /// "True"/"False" for a yes/no value, as CStr writes it.
    virtual std::string booleanText(const std::string &value) const = 0;
    /// Jet's LIKE: case ignored for every letter, `%` and `_` wildcards, [charlist] patterns,
    /// no escape character. `literal` is the pattern's text when the client wrote a string.
    virtual std::string like(const std::string &value, const std::string &pattern,
                             const std::string *literal) const = 0;

    /// A Jet function (lower-case name) with its arguments already written; empty when the
    /// dialect has nothing for it.
    virtual std::string function(std::string_view jetName,
                                 const std::vector<std::string> &args) const = 0;

    /// `row_number`/`rank` window over the given ORDER BY text.
    virtual std::string rankOver(const std::string &orderBy, bool withTies) const = 0;
    virtual std::string limit(long long n) const = 0;
    /// The clause that keeps the first n rows and those tied with the last of them, placed
    /// after ORDER BY; empty when the engine has none (the rewriter ranks the rows instead).
    virtual std::string firstRowsWithTies(long long n) const = 0;

    /// An ORDER BY direction; Null sorts before every value, as in Jet.
    virtual std::string direction(bool descending) const = 0;
    /// The n-th `?` of the statement (from 1).
    virtual std::string parameter(int n) const = 0;
    /// A value used where a truth value is expected (WHERE, ON, IIf, And …).
    virtual std::string truth(const std::string &value, FieldType type) const = 0;
    /// A yes/no value (or condition) used as a number: Jet's -1/0.
    virtual std::string booleanAsNumber(const std::string &value) const = 0;
    /// A value as the text Jet makes of it when it must be text (`&`, mixed IIf branches).
    virtual std::string asText(const std::string &value, FieldType type) const = 0;
    /// Whether one operand's case-insensitive marking governs a comparison (SQLite's collation)
    /// rather than both operands needing it (PostgreSQL's types).
    virtual bool caseRuleFollowsOneOperand() const = 0;
    /// x BETWEEN with bounds either way round; empty when the engine cannot say so, and the
    /// rewriter orders the bounds itself.
    virtual std::string betweenSymmetric(const std::string &x, const std::string &lo,
                                         const std::string &hi, bool negated) const = 0;
    /// A scalar subquery of one column `column` that must give at most one row.
    virtual std::string singleRow(const std::string &subquery, const std::string &column) const = 0;
    /// One branch of a UNION that has ORDER BY or LIMIT of its own.
    virtual std::string unionBranch(const std::string &select) const = 0;
    /// A whole UNION sorted by its result columns (terms already written).
    virtual std::string unionOrdered(const std::string &unionSql,
                                     const std::vector<std::string> &terms) const = 0;
    /// What identifies one row of a table for DISTINCTROW: its row id, or else its key.
    virtual std::vector<std::string> rowIdentity(const std::string &alias,
                                                 const std::vector<std::string> &key) const = 0;
    /// Whether `A, B JOIN C ON …` must be written `A CROSS JOIN B JOIN C ON …` for the ON to
    /// see A, as Jet and SQLite read it.
    virtual bool commaNeedsCrossJoin() const = 0;
};

} // namespace ko::jet
