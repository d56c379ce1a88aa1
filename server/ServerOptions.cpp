/*
 * Turns KoServer's arguments into ServerOptions: each recognised switch sets one field, and any
 * other argument throws ko::Error carrying the usage text. Switches that need a value read it
 * through CommandLine, and --busy-timeout is range-checked here. No combinations are checked: a
 * later repeat overwrites an earlier one, and set-up switches such as --init are only recorded.
 */
#include "server/ServerOptions.h"

#include "shared/CommandLine.h"
#include "shared/Error.h"

#include <charconv>

namespace ko::server {

namespace {

int milliseconds(const std::string &option, const std::string &text)
{
    // The limit is one hour, the longest wait accepted.
    constexpr int MaxMs = 3600 * 1000;
    int ms = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text must be a decimal number in range: "250ms" stops at 'm' and "-1" is below 0,
    // so both are rejected. A number past int's range sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || ms < 0 || ms > MaxMs)
        throw Error(option + " expects milliseconds from 0 to " + std::to_string(MaxMs) + ", not '"
                    + text + "'");
    return ms;
}

} // namespace

std::string ServerOptions::usage()
{
    // This text is appended to the error for an unknown option.
    return "usage: KoServer [--home DIR] [--port P (0: any free port)] [--listen ADDRESS] "
           "[--headless]\n"
           "                [--no-single | --single] [--pid-file FILE] [--busy-timeout MS]\n"
           "                [--tls-cert FILE --tls-key FILE (PEM; clients must use TLS)]\n"
           "       KoServer --init DIR       create a server folder with demonstration data\n"
           "       KoServer --init-postgres DIR\n"
           "                                 lay out the account database that DIR/KoServer.ini\n"
           "                                 names (an existing, empty PostgreSQL database)\n"
           "       KoServer --regserver      register the module classes\n"
           "       KoServer --unregserver    remove their registration\n";
}

ServerOptions ServerOptions::parse(const std::vector<std::string> &args)
{
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Matching is exact and case-sensitive. Only the registration switches also accept the "/"
        // and single "-" forms.
        if (a == "--home")
            o.home = CommandLine::value(args, i, usage());
        else if (a == "--port")
            // Port 0 lets the system choose a free port; the log names it.
            o.port = CommandLine::port(CommandLine::value(args, i, usage()), 0);
        else if (a == "--listen")
            o.listenAddress = CommandLine::value(args, i, usage());
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--no-single" || a == "--single")
            o.single = a == "--single"; // the last one given counts
        else if (a == "--pid-file")
            o.pidFile = CommandLine::value(args, i, usage());
        else if (a == "--busy-timeout")
            o.busyTimeoutMs = milliseconds(a, CommandLine::value(args, i, usage()));
        else if (a == "--tls-cert")
            o.tlsCertificate = CommandLine::value(args, i, usage());
        else if (a == "--tls-key")
            o.tlsKey = CommandLine::value(args, i, usage());
        else if (a == "--init")
            o.initFolder = CommandLine::value(args, i, usage());
        else if (a == "--init-postgres")
            o.initPostgresFolder = CommandLine::value(args, i, usage());
        else if (a == "--regserver" || a == "/regserver" || a == "-regserver")
            o.regServer = true;
        else if (a == "--unregserver" || a == "/unregserver" || a == "-unregserver")
            o.unregServer = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else
            throw Error("unknown option '" + a + "'\n" + usage());
    }
    return o;
}

} // namespace ko::server
