/*
 * Expands function-call templates into SQL text. expandFunction picks the first template whose
 * name matches and whose argument count fits, then fill substitutes the arguments into its
 * pattern.
 */
#include "jet/FunctionTemplate.h"

namespace ko::jet {

namespace {

std::string fill(std::string_view pattern, const std::vector<std::string> &args)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "$1"–"$9" take one argument and "$*" takes all, comma-separated; a missing argument
        // becomes NULL, so "substr($1, $2)" with {"x"} gives "substr(x, NULL)".
        if (pattern[i] == '$' && i + 1 < pattern.size()) {
            const char n = pattern[i + 1];
            if (n == '*') {
                out += joinedArguments(args);
                ++i;
                continue;
            }
            if (n >= '1' && n <= '9') {
                const std::size_t k = std::size_t(n - '1');
                out += k < args.size() ? args[k] : "NULL";
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

} // namespace

std::string joinedArguments(const std::vector<std::string> &args)
{
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i)
        out += (i ? ", " : "") + args[i];
    return out;
}

std::string expandFunction(std::span<const FunctionTemplate> templates, std::string_view jetName,
                           const std::vector<std::string> &args)
{
    for (const auto &t : templates)
        if (t.jet == jetName && (t.args < 0 || std::size_t(t.args) == args.size()))
            return fill(t.sql, args);
    return {};
}

} // namespace ko::jet
