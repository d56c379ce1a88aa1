/*
 * Parses the command-line options, connects one session, then runs either each line read from
 * standard input or each command given as an argument. Exits with 2 for unusable options, 1 for a
 * failed connection or any failed command, and 0 otherwise.
 */
#include "shared/Error.h"
#include "tools/kosql/KosqlSession.h"

#include <csignal>
#include <iostream>

int main(int argc, char **argv)
{
    // A write to a closed pipe, for example output piped into a program that quits early, then
    // fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    ko::tools::KosqlOptions options;
    try {
        options = ko::tools::KosqlOptions::parse({argv + 1, argv + argc});
    } catch (const std::exception &e) {
        std::cerr << "kosql: " << e.what();
        return 2;
    }
    // These are copied out because options is moved into the session below.
    const bool readStdin = options.readStdin;
    const std::vector<std::string> commands = options.commands;
    ko::tools::KosqlSession session(std::move(options), std::cout, std::cerr);
    if (!session.connect())
        return 1;
    bool ok = true;
    if (readStdin) {
        std::string line;
        // run comes first in the expression, so every line still runs after an earlier one fails.
        while (std::getline(std::cin, line))
            ok = session.run(line) && ok;
    } else {
        for (const std::string &text : commands)
            ok = session.run(text) && ok;
    }
    return ok ? 0 : 1;
}
