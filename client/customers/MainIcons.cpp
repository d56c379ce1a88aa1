/*
 * Paints the main window's tool bar and tree icons in code. ToolButton looks the button's object
 * name up in a static table of colour and glyph, falling back to grey with no glyph. It then draws
 * a rounded 28-pixel square with the glyph centred in white on a transparent 32-pixel pixmap.
 * TreeImages draws two 16-pixel folders and two 16-pixel page leaves, in the order of the
 * TreeImage enum.
 */
#include "client/customers/MainIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace ko::client {

namespace {

struct ButtonLook
{
    QColor colour;
    QString glyph;
};

// The keys must equal the QToolButton object names set in TMainWindowLayout::buildToolBar; any
// name that does not match gets the neutral look.
const std::map<QString, ButtonLook> &buttonLooks()
{
    static const std::map<QString, ButtonLook> looks = {
            {"btnBase", {QColor(70, 130, 180), QStringLiteral("资")}},
            {"btnNew", {QColor(60, 160, 80), QStringLiteral("+")}},
            {"btnEdit", {QColor(210, 150, 40), QStringLiteral("✎")}},
            {"btnDel", {QColor(200, 60, 60), QStringLiteral("×")}},
            {"btnBm", {QColor(120, 90, 170), QStringLiteral("部")}},
            {"btnYg", {QColor(40, 150, 150), QStringLiteral("员")}},
            {"btnJieChu", {QColor(90, 110, 200), QStringLiteral("统")}},
            {"btnFind", {QColor(100, 100, 100), QStringLiteral("查")}},
            {"btnExcel", {QColor(30, 120, 60), QStringLiteral("X")}},
            {"btnPrint", {QColor(80, 80, 120), QStringLiteral("印")}},
            {"btnExit", {QColor(160, 40, 40), QStringLiteral("退")}},
    };
    return looks;
}

QPixmap blank(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so it is filled transparent first; otherwise the
    // areas outside the drawn shapes would show stray pixels.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon folder(bool open)
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 6, 2);
    if (open) {
        p.setBrush(QColor(255, 225, 130));
        // The open folder gets a lighter, slanted flap drawn over the closed body.
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
    }
    return QIcon(pixmap);
}

QIcon leaf(bool selected)
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(selected ? QColor(120, 170, 240) : QColor(250, 250, 250));
    p.drawRect(3, 1, 10, 13);
    p.drawLine(5, 5, 11, 5);
    p.drawLine(5, 8, 11, 8);
    p.drawLine(5, 11, 9, 11);
    return QIcon(pixmap);
}

} // namespace

QIcon TMainIcons::ToolButton(const QString &buttonName)
{
    const auto it = buttonLooks().find(buttonName);
    const ButtonLook look
            = it != buttonLooks().end() ? it->second : ButtonLook{QColor(128, 128, 128), {}};
    QPixmap pixmap = blank(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A 2-pixel margin on each side: 2 + 28 + 2 = 32, the pixmap's size.
    shape.addRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    p.fillPath(shape, look.colour);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, look.glyph);
    return QIcon(pixmap);
}

QList<QIcon> TMainIcons::TreeImages()
{
    // The list index is the TreeImage value: 0 open folder, 1 closed folder, 2 leaf, 3 selected
    // leaf.
    return {folder(true), folder(false), leaf(false), leaf(true)};
}

} // namespace ko::client
