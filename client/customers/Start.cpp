/*
 * Paints a fixed 400 by 300 picture that serves both as the start-up splash and as the about box,
 * and centres its frameless window each time it is shown. A diagonal gradient with two translucent
 * circles makes the background, and the title, a rule, the tagline and the version are drawn over
 * it. About mode is kept in the window's form hint rather than in a field. In that mode the
 * picture adds a "单击关闭" note, and a mouse press accepts the dialog.
 */
#include "client/customers/Start.h"

#include "client/widgets/FixedDialog.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/PictureFont.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace ko::client {

namespace {

// Deep colours the top-left corner of the diagonal gradient and Light the bottom-right.
const QColor Deep(0x12, 0x3a, 0x5e);
const QColor Light(0x8f, 0xc1, 0xd6);

void drawBackground(QPainter &painter, const QRect &area)
{
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0, Deep);
    sky.setColorAt(1, Light);
    painter.fillRect(area, sky);
    // Two soft circles give the picture some depth without drawing attention.
    QRadialGradient glow(QPointF(area.width() * 0.85, area.height() * 0.2), area.width() * 0.45);
    // The glow fades from alpha 70 at its centre to fully transparent at its radius. For the 400
    // by 300 area it sits at (340, 60) with a radius of 180.
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(glow.center(), glow.radius(), glow.radius());
    painter.setBrush(QColor(255, 255, 255, 22));
    // This circle is centred on the bottom edge at a tenth of the width, (40, 300) here, with a
    // fixed radius of 130, so only its upper half shows.
    painter.drawEllipse(QPointF(area.width() * 0.1, area.height() * 1.0), 130, 130);
}

// All positions are absolute pixels laid out for the 400-wide picture. For example, the rule at y
// 150 runs from x 110 to x 290, between the title band (y 92 to 140) and the tagline (y 160 to
// 184).
void drawTexts(QPainter &painter, const QRect &area)
{
    painter.setPen(Qt::white);
    painter.setFont(PictureFont(30, true));
    painter.drawText(QRect(0, 92, area.width(), 48), Qt::AlignCenter,
                     QStringLiteral("Korin客户管理软件"));
    painter.setPen(QColor(255, 255, 255, 120));
    painter.drawLine(QPoint(110, 150), QPoint(area.width() - 110, 150));
    painter.setPen(QColor(255, 255, 255, 220));
    painter.setFont(PictureFont(14));
    painter.drawText(QRect(0, 160, area.width(), 24), Qt::AlignCenter,
                     QStringLiteral("客户 · 跟进 · 合同 · 销售机会，一处管理"));
    painter.setFont(PictureFont(11));
    painter.setPen(QColor(255, 255, 255, 180));
    painter.drawText(area.adjusted(12, 0, -12, -10), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("版本 1.0"));
}

} // namespace

TfrmStart::TfrmStart(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(QStringLiteral("Korin客户管理软件"));
    setFixedSize(PictureWidth, PictureHeight);
}

bool TfrmStart::aboutMode() const
{
    // Any other hint, the empty one included, means splash mode.
    return FormHint(this) == QLatin1String(AboutHint);
}

void TfrmStart::setAboutMode(bool about)
{
    // Leaving about mode writes an empty hint, which aboutMode() reads as splash.
    SetFormHint(this, about ? QString::fromLatin1(AboutHint) : QString());
}

void TfrmStart::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(*this);
}

void TfrmStart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawPicture(painter);
}

void TfrmStart::drawPicture(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect area(0, 0, PictureWidth, PictureHeight);
    drawBackground(painter, area);
    drawTexts(painter, area);
    // The note uses the version line's margins but the opposite corner, and it keeps the pen
    // drawTexts left behind (white at alpha 180).
    if (aboutMode()) {
        painter.setFont(PictureFont(11));
        painter.drawText(area.adjusted(12, 0, -12, -10), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("单击关闭"));
    }
}

void TfrmStart::mousePressEvent(QMouseEvent *event)
{
    // In splash mode the press is ignored, so Qt passes it on to the parent widget instead of
    // closing the picture.
    if (aboutMode())
        accept();
    else
        event->ignore();
}

} // namespace ko::client
