#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ko::jet {

/// How one engine writes a Jet function: $1…$9 stand for the arguments, $* for all of them.
struct FunctionTemplate
{
    std::string_view jet; ///< the Jet name in lower case
    int args;             ///< -1: any count
    std::string_view sql;
};

/// The arguments separated by ", ".
std::string joinedArguments(const std::vector<std::string> &args);

/// The first template for the name and argument count, filled; empty when none fits.
std::string expandFunction(std::span<const FunctionTemplate> templates, std::string_view jetName,
                           const std::vector<std::string> &args);

} // namespace ko::jet
