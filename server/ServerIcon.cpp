/*
 * Draws the server icon in code and packs it into a QIcon with one pixmap per common size, so the
 * tray and the window each get a sharp picture.
 */
#include "server/ServerIcon.h"

#include <QPainter>
#include <QPixmap>

namespace ko::server {

namespace {

QPixmap drawAt(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a 32-unit grid, so a 16-pixel pixmap scales it by 0.5.
    painter.scale(size / 32.0, size / 32.0);

    // A server cabinet: a dark blue box with two drive bays and a green light.
    painter.setPen(QPen(QColor(20, 40, 90), 1.5));
    painter.setBrush(QColor(40, 90, 170));
    painter.drawRoundedRect(QRectF(5, 2, 22, 28), 3, 3);
    painter.setBrush(QColor(220, 230, 245));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(9, 7, 14, 4));
    painter.drawRect(QRectF(9, 14, 14, 4));
    painter.setBrush(QColor(60, 210, 90));
    painter.drawEllipse(QPointF(16, 24.5), 2.5, 2.5);
    return pixmap;
}

} // namespace

QIcon ServerIcon::make()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(drawAt(size));
    return icon;
}

} // namespace ko::server
