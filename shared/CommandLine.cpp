/*
 * Reads option values and port numbers from command-line words; a missing value or a malformed
 * port throws ko::Error carrying the usage text or the allowed range.
 */
#include "shared/CommandLine.h"

#include "shared/Error.h"

#include <charconv>

namespace ko {

const std::string &CommandLine::value(const std::vector<std::string> &args, std::size_t &i,
                                      const std::string &usage)
{
    if (i + 1 >= args.size())
        throw Error("option " + args[i] + " needs a value\n" + usage);
    return args[++i];
}

int CommandLine::port(const std::string &text, int minimum)
{
    int port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be the number: "80x" stops parsing early and "70000" exceeds 65535, so
    // both throw.
    if (ec != std::errc() || end != text.data() + text.size() || port < minimum || port > 65535)
        throw Error("--port expects a number from " + std::to_string(minimum) + " to 65535, not '"
                    + text + "'");
    return port;
}

} // namespace ko
