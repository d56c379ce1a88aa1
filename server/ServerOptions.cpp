#include "server/ServerOptions.h"

#include "shared/Error.h"

#include <charconv>

namespace ko::server {

std::string ServerOptions::usage()
{
    return "usage: KoServer [--home DIR] [--port P (0: any free port)] [--listen ADDRESS] "
           "[--headless]\n"
           "       KoServer --init DIR       create a server folder with demonstration data\n"
           "       KoServer --regserver      register the module classes\n"
           "       KoServer --unregserver    remove their registration\n";
}

ServerOptions ServerOptions::parse(const std::vector<std::string> &args)
{
    ServerOptions o;
    auto valueOf = [&](std::size_t &i) -> const std::string & {
        if (i + 1 >= args.size())
            throw Error("option " + args[i] + " needs a value\n" + usage());
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--home")
            o.home = valueOf(i);
        else if (a == "--port") {
            const std::string &p = valueOf(i);
            int port = 0;
            auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
            // Port 0 lets the system choose a free port; the log names it.
            if (ec != std::errc() || end != p.data() + p.size() || port < 0 || port > 65535)
                throw Error("--port expects a number from 0 to 65535, not '" + p + "'");
            o.port = port;
        } else if (a == "--listen")
            o.listenAddress = valueOf(i);
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--init")
            o.initFolder = valueOf(i);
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
