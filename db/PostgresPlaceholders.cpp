#include "db/PostgresPlaceholders.h"

#include <algorithm>
#include <cctype>

namespace ko::db {

namespace {

/// The end of a quoted run starting at `i` (the quote itself), past its closing quote; a
/// doubled quote inside stays part of the run.
std::size_t skipQuoted(std::string_view sql, std::size_t i)
{
    const char quote = sql[i];
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != quote)
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return sql.size();
}

/// The end of a dollar-quoted string ($$…$$ or $tag$…$tag$) starting at `i`, or `i` when the
/// dollar opens none.
std::size_t skipDollarQuoted(std::string_view sql, std::size_t i)
{
    std::size_t j = i + 1;
    while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
        ++j;
    if (j >= sql.size() || sql[j] != '$')
        return i;
    if (j > i + 1 && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
        return i; // "$1": a parameter, not a tag
    const std::string_view tag = sql.substr(i, j - i + 1);
    const std::size_t end = sql.find(tag, j + 1);
    return end == std::string_view::npos ? sql.size() : end + tag.size();
}

} // namespace

std::string numberPlaceholders(std::string_view sql, int *count)
{
    std::string out;
    out.reserve(sql.size() + 8);
    int n = 0;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        std::size_t end = i + 1;
        if (c == '\'' || c == '"') {
            end = skipQuoted(sql, i);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            end = sql.find('\n', i);
            end = end == std::string_view::npos ? sql.size() : end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == '$' && i + 1 < sql.size()
                   && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            // Already numbered (a translated text): counted, and a "?" goes after it.
            int number = 0;
            for (end = i + 1;
                 end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end])); ++end)
                number = std::min(number * 10 + (sql[end] - '0'), 1 << 20);
            n = std::max(n, number);
        } else if (c == '$') {
            end = std::max(skipDollarQuoted(sql, i), i + 1);
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++n);
            ++i;
            continue;
        }
        out.append(sql.substr(i, end - i));
        i = end;
    }
    if (count)
        *count = n;
    return out;
}

} // namespace ko::db
