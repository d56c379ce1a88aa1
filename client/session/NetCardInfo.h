#pragma once

#include <QString>

namespace ko::client {

/// Where the main window was and how large, kept for the next time it opens.
struct TWindowGeometry
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Maximized = false;
};

/// The session record the whole client shares, from program start to its end.
struct TNetCardInfo
{
    /// 0: the account databases are database files (the Jet forms of every query text).
    /// KoClient never changes it.
    int DatabaseKind = 0;
    /// The server address confirmed in the server address dialog.
    QString Host;
    QString CurrentAccountNo;
    QString CurrentAccountName;
    TWindowGeometry MainWindow;
    QString AppTitle = QStringLiteral("Korin客户管理软件");
};

/// The one session record.
TNetCardInfo &NetCardInfo();

} // namespace ko::client
