/*
 * Starts the client: builds the Qt application, checks the remaining command-line options, and
 * runs KoClientApp. Only --home with a value is accepted; anything else prints the usage and exits
 * with code 2.
 */
#include "client/KoClientApp.h"
#include "client/session/AppPath.h"
#include "client/widgets/ClientApplication.h"
#include "shared/CommandLine.h"
#include "shared/Error.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

const std::string Usage = "usage: KoClient [--home DIR]\n"
                          "  --home DIR  the client's folder (SysConfig.ini); default: "
                          "$KO_CLIENT_HOME, else the program's folder\n";

// Reads the options Qt has left; throws ko::Error with the usage text for anything else.
void applyOptions(const std::vector<std::string> &args)
{
    // Starts at 1 to skip the program name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--home")
            ko::client::SetAppHome(QString::fromStdString(ko::CommandLine::value(args, i, Usage)));
        else
            throw ko::Error(Usage);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Constructed first, so Qt removes its own options before arguments() is read.
    ko::client::ClientApplication app(argc, argv);
    std::vector<std::string> args;
    for (const QString &arg : QCoreApplication::arguments())
        args.push_back(arg.toStdString());
    try {
        applyOptions(args);
    } catch (const ko::Error &e) {
        std::cerr << e.what();
        // The usage text goes to stderr, and the client never starts.
        return 2;
    }
    ko::client::KoClientApp client;
    return client.run();
}
