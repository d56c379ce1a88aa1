#pragma once

#include <QString>

namespace ko::client {

/// The files of a self-update: the running program file to replace, where the newer program is
/// downloaded to, the script that swaps them, the process the script waits for, and how long it
/// sleeps between attempts.
struct TUpdateFiles
{
    QString programFile;
    QString downloadedFile;
    QString scriptFile;
    /// The ending client; the script replaces its program only after it is gone. 0: no wait.
    qint64 waitPid = 0;
    double retrySeconds = 1.0;
    /// The publisher's public key that a download must be signed for.
    QString publicKeyFile;

    /// The running client's files: its program file, a download in the temporary folder,
    /// update.sh and the publisher's key beside the program.
    static TUpdateFiles ForRunningClient();
};

/// The files the client's self-update uses; tests point them elsewhere.
TUpdateFiles &UpdateFiles();

/// A text as one word of a POSIX shell: in single quotes, each inner quote written as '\''.
QString ShellQuoted(const QString &text);

/// The update script: wait for the ending client, retry until the old program file is gone,
/// copy the download over it, start the new program and delete the script.
QString UpdateScriptText(const TUpdateFiles &files);

/// Writes the script and starts it detached at the lowest priority; false when either failed.
bool StartUpdateScript(const TUpdateFiles &files);

} // namespace ko::client
