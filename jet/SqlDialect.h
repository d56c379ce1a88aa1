#pragma once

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
    /// Jet's LIKE: case ignored for every letter, [charlist] patterns.
    virtual std::string likeCharList(const std::string &value,
                                     const std::string &pattern) const = 0;

    /// A Jet function (lower-case name) with its arguments already written; empty when the
    /// dialect has nothing for it.
    virtual std::string function(std::string_view jetName,
                                 const std::vector<std::string> &args) const = 0;

    /// `row_number`/`rank` window over the given ORDER BY text.
    virtual std::string rankOver(const std::string &orderBy, bool withTies) const = 0;
    virtual std::string limit(long long n) const = 0;
};

} // namespace ko::jet
