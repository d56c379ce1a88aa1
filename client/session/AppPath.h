#pragma once

#include <QString>

namespace ko::client {

/// The client's folder + `name`. The folder is the one set by SetAppHome (the --home option),
/// else the environment variable KO_CLIENT_HOME, else the folder of the KoClient program.
/// SysConfig.ini and the client's other files lie there.
QString AppPath(const QString &name = {});

/// The client's folder, ending with a separator.
QString AppHome();
/// Chooses the client's folder; an empty text goes back to the default.
void SetAppHome(const QString &folder);

constexpr const char *AppHomeVariable = "KO_CLIENT_HOME";

} // namespace ko::client
