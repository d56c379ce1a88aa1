/*
 * Builds and starts a POSIX shell script that replaces the running client's program file with a
 * downloaded one. ForRunningClient derives every path from the running program and its process id,
 * and UpdateFiles keeps one such set for the whole process. UpdateScriptText turns a set into the
 * script text, quoting every path with ShellQuoted. StartUpdateScript writes that text to
 * scriptFile and runs it detached.
 */
#include "client/session/ZTUpdateScript.h"

#include "client/session/ZTVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace ko::client {

TUpdateFiles TUpdateFiles::ForRunningClient()
{
    TUpdateFiles f;
    // The path of the running executable, and so the file the script overwrites.
    f.programFile = QCoreApplication::applicationFilePath();
    const QFileInfo program(f.programFile);
    // The process id keeps two clients of one machine from sharing a download.
    f.downloadedFile = QDir::temp().filePath(program.fileName() + u'-'
                                             + QString::number(QCoreApplication::applicationPid()));
    f.scriptFile = program.absolutePath() + QStringLiteral("/update.sh");
    f.waitPid = QCoreApplication::applicationPid();
    f.publicKeyFile = program.absolutePath() + u'/' + QLatin1String(PublisherKeyFileName);
    return f;
}

TUpdateFiles &UpdateFiles()
{
    // Built on first use and kept for the process. Callers may change the fields through the
    // returned reference.
    static TUpdateFiles files = TUpdateFiles::ForRunningClient();
    return files;
}

QString ShellQuoted(const QString &text)
{
    QString quoted = text;
    // Each ' becomes '\'' (close quote, escaped quote, reopen). For example, it's turns into
    // 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString UpdateScriptText(const TUpdateFiles &files)
{
    const QString p = ShellQuoted(files.programFile);
    const QString pause = QStringLiteral("sleep ") + QString::number(files.retrySeconds);
    QString s = QStringLiteral("#!/bin/sh\n");
    // kill -0 only tests whether the process still exists. The loop sleeps until the client has
    // ended.
    if (files.waitPid > 0) {
        s += QStringLiteral("while kill -0 %1 2>/dev/null; do %2; done\n")
                     .arg(files.waitPid)
                     .arg(pause);
    }
    // Retries until rm succeeds and the path is really gone, so the copy never lands on the old
    // file.
    s += QStringLiteral("until rm -f %1 2>/dev/null && [ ! -e %1 ]; do %2; done\n").arg(p, pause);
    // Each step runs only if the one before it succeeded. A failed copy therefore keeps the
    // download.
    s += QStringLiteral("cp %1 %2 && chmod +x %2 && rm -f %1\n")
                 .arg(ShellQuoted(files.downloadedFile), p);
    // Starts the new client in the background with its output discarded, so the script can go on
    // and end.
    s += QStringLiteral("%1 >/dev/null 2>&1 &\n").arg(p);
    // $0 is the script's own path, so the script deletes itself last.
    s += QStringLiteral("rm -f \"$0\"\n");
    return s;
}

bool StartUpdateScript(const TUpdateFiles &files)
{
    QFile script(files.scriptFile);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = UpdateScriptText(files).toLocal8Bit();
    // A short write counts as failure, so a truncated script is never run.
    if (script.write(text) != text.size())
        return false;
    script.close();
    // Detached, so it outlives the ending client; nice 19 keeps it out of the user's way.
    return QProcess::startDetached(QStringLiteral("nice"),
                                   {QStringLiteral("-n"), QStringLiteral("19"),
                                    QStringLiteral("/bin/sh"), files.scriptFile});
}

} // namespace ko::client
