/*
 * Owns the tray icon and its two-entry menu, and re-emits double clicks and menu picks as signals
 * that ServerDesktop connects to its window and to quit.
 */
#include "server/ServerTray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace ko::server {

ServerTray::ServerTray(const QIcon &icon, QObject *parent)
    : QObject(parent)
    , tbiTest(new QSystemTrayIcon(icon, this))
    , PopIcon(std::make_unique<QMenu>())
{
    tbiTest->setObjectName("tbiTest");
    setHint("Korin服务器");
    buildMenu();
    connect(tbiTest, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a double click opens the window. A single click does nothing, and a right
                // click shows the context menu.
                if (reason == QSystemTrayIcon::DoubleClick)
                    emit showWindowRequested();
            });
}

ServerTray::~ServerTray()
{
    tbiTest->hide(); // takes the icon out of the notification area before the menu goes
}

void ServerTray::buildMenu()
{
    PopIcon->setObjectName("PopIcon");
    QAction *show = PopIcon->addAction("显示服务器窗口");
    show->setObjectName("mnuShowWindow");
    QAction *close = PopIcon->addAction("关闭服务器");
    close->setObjectName("mnuCloseServer");
    connect(show, &QAction::triggered, this, &ServerTray::showWindowRequested);
    connect(close, &QAction::triggered, this, &ServerTray::closeServerRequested);
    tbiTest->setContextMenu(PopIcon.get());
}

bool ServerTray::addToTaskbar()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    tbiTest->show();
    // show can still fail to place the icon, so the icon's visibility afterwards is the answer.
    return tbiTest->isVisible();
}

QString ServerTray::name() const
{
    return tbiTest->objectName();
}

void ServerTray::setHint(const QString &hint)
{
    // The hint is cut to 63 UTF-16 units, so a 70-character hint loses its last 7.
    tbiTest->setToolTip(hint.left(HintLimit));
}

} // namespace ko::server
