#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The parsed form of a Jet statement. Plain data: the parser fills it, the emitter reads it.
namespace ko::jet::ast {

struct Query;

struct Expr
{
    enum class Kind {
        Number, ///< text: as written
        String, ///< text: the value
        Date,   ///< text: "YYYY-MM-DD HH:MM:SS"
        Bool,   ///< boolValue (True/False; Yes/No/On/Off come as Column, see softBool)
        Null,
        Column,    ///< qualifier (may be empty) and text (the name as written)
        Star,      ///< * or qualifier.*
        Parameter, ///< ?
        Unary,     ///< text: "-", "+", "NOT"; args[0]
        Binary,    ///< text: upper-case operator; args[0], args[1]
        IsNull,    ///< args[0] IS [NOT] NULL
        Between,   ///< args[0] [NOT] BETWEEN args[1] AND args[2]
        In,        ///< args[0] [NOT] IN (args[1..]) or IN (query)
        Exists,    ///< EXISTS (query)
        Function,  ///< text: the name as written; args; star for count(*)
        Subquery,  ///< (query)
    };
    Kind kind = Kind::Null;
    std::string text;
    std::string qualifier;
    bool negated = false;
    bool boolValue = false;
    bool star = false;     ///< count(*)
    bool distinct = false; ///< count(distinct x)
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Query> query;
    std::size_t offset = 0;
    int height = 1; ///< levels of the tree from here down, nested queries included
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem
{
    ExprPtr expr;
    std::string alias; ///< empty: Jet names it
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
};

struct FromItem
{
    enum class Kind { Table, Subquery, Join };
    Kind kind = Kind::Table;
    std::string name;  ///< table name as written
    std::string alias; ///< empty when none
    std::unique_ptr<Query> query;
    std::string joinType; ///< "INNER", "LEFT", "RIGHT"
    std::unique_ptr<FromItem> left, right;
    ExprPtr on;
    int height = 1;
};
using FromPtr = std::unique_ptr<FromItem>;

struct Select
{
    bool distinct = false;
    bool distinctRow = false;
    long long top = 0; ///< 0: no TOP
    bool topPercent = false;
    std::vector<SelectItem> items;
    std::vector<FromPtr> from; ///< comma-separated sources
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<OrderItem> orderBy;
    int height = 1;
};

struct Query
{
    std::vector<std::unique_ptr<Select>> branches;
    std::vector<bool> unionAll;     ///< one per branch after the first
    std::vector<OrderItem> orderBy; ///< sorts the whole union
    int height = 1;
};

struct Assignment
{
    std::string qualifier;
    std::string column;
    ExprPtr value;
};

struct Statement
{
    enum class Kind { Select, Insert, Update, Delete };
    Kind kind = Kind::Select;
    std::unique_ptr<Query> query;     ///< the SELECT, or the source of INSERT … SELECT
    FromPtr target;                   ///< INSERT/DELETE: a table; UPDATE: a table or inner joins
    std::vector<std::string> columns; ///< INSERT column list (may be empty)
    std::vector<ExprPtr> values;      ///< INSERT … VALUES
    std::vector<Assignment> assignments;
    ExprPtr where;
};

} // namespace ko::jet::ast
