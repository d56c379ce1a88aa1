/*
 * Declares the SQLite implementation of every SqlDialect hook. Its definitions write SQLite text
 * that calls jet_* functions and a collation, so that text only runs on a connection set up by
 * prepareJetConnection or registerJetFunctions. The class declares no data members, so one object
 * can serve every rewrite.
 */
#pragma once

#include "jet/SqlDialect.h"

namespace ko::jet {

/// SQLite's spelling. Relies on the functions of SqliteJetFunctions being registered.
class SqliteDialect : public SqlDialect
{
public:
    std::string name(std::string_view identifier) const override;
    std::string text(std::string_view value) const override;
    std::string date(std::string_view stored) const override;
    std::string boolean(bool value) const override;
    std::string conditionValue(const std::string &condition) const override;
    std::string yesNoTest(const std::string &value, bool wantTrue) const override;
    std::string caseInsensitive(const std::string &operand) const override;
    std::string concat(const std::vector<std::string> &parts) const override;
    std::string textPlus(const std::string &a, const std::string &b) const override;
    std::string floatDivide(const std::string &a, const std::string &b) const override;
    std::string intDivide(const std::string &a, const std::string &b) const override;
    std::string modulo(const std::string &a, const std::string &b) const override;
    std::string power(const std::string &a, const std::string &b) const override;
    std::string bitwise(char op, const std::string &a, const std::string &b) const override;
    std::string bitNot(const std::string &a) const override;
    std::string datePlusDays(const std::string &date, const std::string &days) const override;
    std::string dateMinusDate(const std::string &a, const std::string &b) const override;
    std::string datePlusDate(const std::string &a, const std::string &b) const override;
    std::string booleanText(const std::string &value) const override;
    // The literal is ignored here, and jet_like parses whatever pattern it is given at run time.
    std::string like(const std::string &value, const std::string &pattern,
                     const std::string *literal) const override;
    std::string function(std::string_view jetName,
                         const std::vector<std::string> &args) const override;
    std::string rankOver(const std::string &orderBy, bool withTies) const override;
    std::string limit(long long n) const override;
    // Always empty, since SQLite has no WITH TIES clause and the rewriter ranks the rows instead.
    std::string firstRowsWithTies(long long n) const override;
    std::string direction(bool descending) const override;
    std::string parameter(int n) const override;
    // The type is ignored, because any non-zero SQLite value already counts as true.
    std::string truth(const std::string &value, FieldType type) const override;
    std::string booleanAsNumber(const std::string &value) const override;
    std::string asText(const std::string &value, FieldType type) const override;
    // Returns true, since one COLLATE marking governs a comparison in SQLite.
    bool caseRuleFollowsOneOperand() const override;
    std::string betweenSymmetric(const std::string &x, const std::string &lo, const std::string &hi,
                                 bool negated) const override;
    std::string singleRow(const std::string &subquery, const std::string &column) const override;
    std::string unionBranch(const std::string &select) const override;
    std::string unionOrdered(const std::string &unionSql,
                             const std::vector<std::string> &terms) const override;
    // Gives the alias's rowid and ignores the key.
    std::vector<std::string> rowIdentity(const std::string &alias,
                                         const std::vector<std::string> &key) const override;
    bool commaNeedsCrossJoin() const override;
};

} // namespace ko::jet
