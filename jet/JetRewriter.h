#pragma once

#include "jet/JetAst.h"
#include "jet/SqlDialect.h"
#include "jet/TableScope.h"
#include "shared/schema/SchemaCatalog.h"

#include <optional>
#include <string>
#include <vector>

namespace ko::jet {

/// Decides, construct by construct, what a parsed Jet statement means on the engine (yes/no
/// tests, text or number `+`, date literals, TOP with ties, result names) and has the dialect
/// write it. One instance translates one statement.
class JetRewriter
{
public:
    JetRewriter(const schema::SchemaCatalog &schema, const SqlDialect &dialect,
                std::size_t outputLimit);

    std::string statement(const ast::Statement &st);
    /// The first table a statement names (schema spelling when known).
    std::string firstTable(const ast::Statement &st) const;

private:
    struct Out
    {
        std::string sql;
        FieldType type = FieldType::Unknown;
        bool condition = false; ///< a truth value in SQL (comparison, AND, …), not a Jet -1/0
        /// sql is "(a op b)" for this operator, so that a chain continuing it on the left
        /// can drop the parentheses: SQLite's parser overflows on a few hundred nested ones
        std::string chain = {};
    };
    static std::string unwrapped(const Out &o, std::string_view op1, std::string_view op2 = {});
    struct SelectOut
    {
        std::string sql;
        std::vector<OutputColumn> columns;
        bool wrapped = false; ///< has LIMIT or ORDER BY of its own (needs a subquery in a union)
    };

    Out expr(const ast::Expr &e);
    std::string value(const ast::Expr &e);
    std::string condition(const ast::Expr &e);
    std::string valueOf(const Out &o) const;
    std::string truthOf(const Out &o) const;
    /// A value in arithmetic: yes/no values and conditions as Jet's -1/0.
    std::string numberOf(const Out &o) const;
    /// Text where the other side is text and this one is not (IIf branches, Nz).
    void unifyText(Out &a, Out &b) const;
    /// Whether comparing a text with this operand must be made case-insensitive.
    bool needsCaseless(const ast::Expr &e, FieldType type) const;
    void caseless(const ast::Expr &a, Out &l, const ast::Expr &b, Out &r) const;
    std::string tableName(const std::string &written) const;
    Out column(const ast::Expr &e);
    Out binary(const ast::Expr &e);
    Out comparison(const ast::Expr &e);
    Out logical(const ast::Expr &e);
    Out arithmetic(const ast::Expr &e);
    Out notExpr(const ast::Expr &e);
    Out between(const ast::Expr &e);
    Out inList(const ast::Expr &e);
    Out like(const ast::Expr &e);
    Out function(const ast::Expr &e);
    Out aggregate(const ast::Expr &e, const std::string &lower);
    void flattenConcat(const ast::Expr &e, std::vector<std::string> &parts);
    /// A string literal written for a column of the given type (dates normalised).
    std::optional<std::string> typedLiteral(const ast::Expr &e, FieldType target);
    std::string assignedValue(const ast::Expr &e, FieldType target);
    std::optional<bool> booleanConstant(const ast::Expr &e) const;
    bool isSoftBoolean(const ast::Expr &e) const;

    std::string query(const ast::Query &q, std::vector<OutputColumn> *columns = nullptr);
    SelectOut select(const ast::Select &s);
    std::string fromList(const ast::Select &s, TableScope &scope);
    std::string source(const ast::FromItem &f, TableScope &scope, const std::string &crossed = {});
    void registerSources(const ast::FromItem &f, TableScope &scope);
    std::vector<std::string> itemNames(const ast::Select &s, const TableScope &scope,
                                       std::vector<OutputColumn> &columns);
    /// itemParameters: the parameter count before each select item was written.
    std::string orderTerm(const ast::Select &s, const ast::OrderItem &o,
                          const std::vector<int> &itemParameters);
    /// GROUP BY text giving DISTINCTROW's rows, empty when plain rows do; sets `distinct`
    /// when only DISTINCT can stand in for it.
    std::string distinctRowGroups(const ast::Select &s, const TableScope &scope, bool &distinct);
    bool needsSingleRowCheck(const ast::Query &q) const;
    std::string topWithTies(const ast::Select &s, bool distinct, const std::string &fromAndRest,
                            const std::vector<std::string> &names,
                            const std::vector<int> &itemParameters, bool &done);
    const ast::Expr *orderKeyExpr(const ast::Select &s, const ast::Expr &key) const;
    /// The select item an ORDER BY key stands for (by position or result name), or -1.
    int itemIndex(const ast::Select &s, const ast::Expr &key) const;
    /// Writes an expression again with the parameter numbers it had when first written
    /// after `parametersBefore` parameters; the count of parameters written stays as it was.
    Out rewritten(const ast::Expr &e, int parametersBefore);

    std::string insert(const ast::Statement &st);
    std::string update(const ast::Statement &st);
    std::string remove(const ast::Statement &st);

    void checkSize(const std::string &sql) const;

    const schema::SchemaCatalog &m_schema;
    const SqlDialect &m_dialect;
    std::size_t m_limit;
    const TableScope *m_scope = nullptr;
    int m_parameters = 0;
    int m_derived = 0;
};

// The parser bounds the height of the tree (operator chains included), which bounds every
// recursion here.

} // namespace ko::jet
