/*
 * Builds SQL text from plain values: a quoted string literal, and a two-way yes/no select item
 * written in the syntax of the chosen dialect.
 */
#include "shared/sql/SqlLiterals.h"

namespace ko::sql {

std::string quoteText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char c : text) {
        // Each inner quote is written twice, so O'Brien becomes 'O''Brien' and the text cannot end
        // the literal early.
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string IifOrCase(Dialect dialect, std::string_view expression, std::string_view trueText,
                      std::string_view falseText, std::string_view alias)
{
    std::string out;
    // Every dialect other than SqlServer gets the iif form. For example, ZT with Yes/No and alias
    // Flag gives case ZT when 1 then 'Yes' else 'No' end as Flag.
    if (dialect == Dialect::SqlServer) {
        out = "case ";
        out += expression;
        out += " when 1 then " + quoteText(trueText) + " else " + quoteText(falseText) + " end";
    } else {
        out = "iif(";
        out += expression;
        out += "," + quoteText(trueText) + "," + quoteText(falseText) + ")";
    }
    out += " as ";
    out += alias;
    return out;
}

} // namespace ko::sql
