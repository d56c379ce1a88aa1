#pragma once

#include <QString>

namespace ko::client {

/// The client's folder + `name`. The folder is the one set by SetAppHome (the --home option),
/// else the environment variable KO_CLIENT_HOME, else DefaultAppHome of the KoClient program's
/// folder. SysConfig.ini and the client's other files lie there.
QString AppPath(const QString &name = {});

/// The client's folder, ending with a separator.
QString AppHome();
/// Chooses the client's folder; an empty text goes back to the default.
void SetAppHome(const QString &folder);

/// The client's folder when neither --home nor KO_CLIENT_HOME chooses one: `programFolder` for a
/// copy laid out by hand, UserAppHome for an installed program (one under /usr, /bin or /sbin)
/// or one whose folder this user may not write. Ends with a separator.
QString DefaultAppHome(const QString &programFolder);
/// This user's own folder for the client, koclient in $XDG_CONFIG_HOME (else ~/.config); made
/// when missing. Ends with a separator.
QString UserAppHome();

constexpr const char *AppHomeVariable = "KO_CLIENT_HOME";
constexpr const char *UserAppFolderName = "koclient";

} // namespace ko::client
