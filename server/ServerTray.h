#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace ko::server {

/// KoServer's icon in the notification area, with its menu.
class ServerTray : public QObject
{
    Q_OBJECT

public:
    /// The notification area shows no more of a hint.
    static constexpr int HintLimit = 63;

    explicit ServerTray(const QIcon &icon, QObject *parent = nullptr);
    ~ServerTray() override;

    /// Shows the icon. False where the desktop has no notification area.
    bool addToTaskbar();
    /// The name the failures of the icon are reported under ("tbiTest").
    QString name() const;
    void setHint(const QString &hint);

signals:
    void showWindowRequested();
    void closeServerRequested();

private:
    void buildMenu();

    QSystemTrayIcon *tbiTest;
    std::unique_ptr<QMenu> PopIcon; // a menu is a widget and cannot be a child of a plain object
};

} // namespace ko::server
