/*
 * Base implementations for quoting names and text, window ranking, LIMIT, and nesting calls so
 * that no argument list grows too long. A dialect such as PostgresDialect may replace them with
 * its own.
 */
#include "jet/SqlDialect.h"

#include "jet/QuotedName.h"

#include <algorithm>

namespace ko::jet {

std::string SqlDialect::name(std::string_view identifier) const
{
    return quotedName(identifier);
}

std::string SqlDialect::text(std::string_view value) const
{
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string SqlDialect::rankOver(const std::string &orderBy, bool withTies) const
{
    const std::string window = orderBy.empty() ? "()" : "(ORDER BY " + orderBy + ")";
    return std::string(withTies ? "rank()" : "row_number()") + " OVER " + window;
}

std::string SqlDialect::limit(long long n) const
{
    return " LIMIT " + std::to_string(n);
}

// Splits the parts into groups of at most most and writes each group with write. The results then
// become the new parts, and the process repeats until one call fits: 250 parts with most at 100
// give groups of 100, 100 and 50, then a single call over the three results.
std::string SqlDialect::chunkedCall(
        const std::vector<std::string> &parts, std::size_t most,
        const std::function<std::string(const std::vector<std::string> &)> &write) const
{
    if (parts.size() <= most)
        return write(parts);
    std::vector<std::string> chunks;
    for (std::size_t i = 0; i < parts.size(); i += most)
        chunks.push_back(chunkedCall(
                std::vector<std::string>(parts.begin() + long(i),
                                         parts.begin() + long(std::min(parts.size(), i + most))),
                most, write));
    return chunkedCall(chunks, most, write);
}

} // namespace ko::jet
