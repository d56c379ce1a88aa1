#pragma once

#include <string>
#include <vector>

namespace ko {

/// Small pieces the programs' command lines share.
class CommandLine
{
public:
    /// The value after option args[i] (i moves onto it); throws ko::Error with the usage text
    /// when the option is the last word.
    static const std::string &value(const std::vector<std::string> &args, std::size_t &i,
                                    const std::string &usage);
    /// A TCP port number from `minimum` to 65535; throws ko::Error naming the option otherwise.
    static int port(const std::string &text, int minimum);
};

} // namespace ko
