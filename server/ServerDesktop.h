#pragma once

#include "server/ServerApp.h"
#include "server/ServerLog.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace ko::server {

class GuiLinkOperator;
class ServerTray;
class TfrmMains;

/// KoServer on a desktop: the tray icon, and the server window it opens.
class ServerDesktop : public QObject
{
    Q_OBJECT

public:
    /// Where log entries are echoed when the desktop has no notification area.
    using Console = std::function<void(const std::string &line)>;

    static constexpr const char *ApplicationTitle = "Korin进销存服务器";

    ServerDesktop(ServerLog &log, Console console);
    ~ServerDesktop() override;

    /// Puts the icon into the notification area, the window staying hidden. Without one, logs
    /// why, shows the window and echoes every entry to the console, so that the operator can
    /// still stop the server and scripts can still read the log.
    void start();
    /// Ends the event loop; the caller then shuts the server down.
    void quit();

    TfrmMains &window() { return *m_window; }
    ServerTray &tray() { return *m_tray; }

    /// Whether a window system can be reached (or a Qt platform was chosen explicitly).
    static bool displayAvailable();
    /// The front end for ServerApp::run: none (headless) when asked for or without a display.
    static ServerApp::FrontEnd frontEnd(bool headless, int &argc, char **argv);

private:
    static int exec(int &argc, char **argv, ServerLog &log);
    void followLog(bool echo);

    ServerLog &m_log;
    Console m_console;
    bool m_echo = false;
    std::unique_ptr<TfrmMains> m_window;
    ServerTray *m_tray;
    std::shared_ptr<GuiLinkOperator> m_linkOperator;
};

} // namespace ko::server
