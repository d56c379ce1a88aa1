/*
 * Runs the desktop front end: exec builds the QApplication and a ServerDesktop whose tray menu or
 * double click shows the window or ends the event loop. start picks tray mode or a shown window
 * with console echo, and log entries reach the window through a listener. SIGINT and SIGTERM
 * become a queued quit on the GUI thread.
 */
#include "server/ServerDesktop.h"

#include "server/GuiLinkOperator.h"
#include "server/Mains.h"
#include "server/ServerIcon.h"
#include "server/ServerTray.h"
#include "server/SignalWaiter.h"

#include <QApplication>

namespace ko::server {

ServerDesktop::ServerDesktop(ServerLog &log, Console console)
    : m_log(log)
    , m_console(std::move(console))
    , m_window(std::make_unique<TfrmMains>(log))
    , m_tray(new ServerTray(ServerIcon::make(), this))
    , m_linkOperator(std::make_shared<GuiLinkOperator>())
{
    // Modules that cannot reach the account database server ask the operator here.
    LinkOperator::install(m_linkOperator);
    connect(m_tray, &ServerTray::showWindowRequested, m_window.get(), &TfrmMains::bringToFront);
    connect(m_tray, &ServerTray::closeServerRequested, this, &ServerDesktop::quit);
}

ServerDesktop::~ServerDesktop()
{
    // The listener set in followLog holds the window's notifier, and the window dies with this
    // object, so the listener is swapped at the end of this destructor.
    LinkOperator::install(nullptr);
    m_linkOperator->shutdown();
    // Modules may log until the server has shut down: keep echoing where the window echoed.
    m_log.setListener(m_echo ? ServerLog::Listener(m_console) : ServerLog::Listener());
}

void ServerDesktop::start()
{
    if (m_tray->addToTaskbar()) {
        followLog(false);
        return;
    }
    followLog(true);
    m_log.append(m_tray->name().toStdString() + ".AddToTaskbar failed");
    m_window->bringToFront();
}

void ServerDesktop::followLog(bool echo)
{
    m_echo = echo;
    // Copies of the console and the notifier are captured, not this: the listener runs on
    // whichever module thread appends.
    m_log.setListener([echo, console = m_console,
                       notify = m_window->logNotifier()](const std::string &entry) {
        if (echo)
            console(entry);
        notify();
    });
}

void ServerDesktop::quit()
{
    // The window otherwise only hides on close, so it is allowed to close before the event loop
    // ends.
    m_window->allowClose();
    m_window->close();
    QCoreApplication::exit(0);
}

bool ServerDesktop::displayAvailable()
{
#if defined(__unix__) && !defined(__APPLE__)
    const auto set = [](const char *name) { return !qEnvironmentVariableIsEmpty(name); };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

ServerApp::FrontEnd ServerDesktop::frontEnd(bool headless, int &argc, char **argv)
{
    if (headless || !displayAvailable())
        return {};
    return [&argc, argv](ServerLog &log) { return exec(argc, argv, log); };
}

int ServerDesktop::exec(int &argc, char **argv, ServerLog &log)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(ApplicationTitle);
    QApplication::setWindowIcon(ServerIcon::make());
    QApplication::setQuitOnLastWindowClosed(false); // the window only hides; the tray stays
    ServerDesktop desktop(log, &ServerApp::printLine);
    desktop.start();
    // SIGINT/SIGTERM end the event loop from the GUI thread; the server shuts down after it.
    const SignalWaiter waiter([&desktop] {
        // This runs on the waiter's thread, so quit is queued to the GUI thread. The waiter,
        // declared last, is joined before desktop is destroyed, so the captured reference stays
        // valid.
        QMetaObject::invokeMethod(&desktop, &ServerDesktop::quit, Qt::QueuedConnection);
    });
    return QApplication::exec();
}

} // namespace ko::server
