/*
 * A border-less dialog painted as a picture, where the user types the server address. Each time it
 * is shown it centres itself, makes sure SysConfig.ini exists (seeded with the edit's current
 * text) and reloads the host from the file. OK saves the trimmed host to the file and then to the
 * session record. Since there is no title bar, pressing any button but the right one on the
 * background drags the window, and Enter walks through the controls instead of closing the dialog.
 */
#include "client/session/SeverAdressUnit.h"

#include "client/session/NetCardInfo.h"
#include "client/session/SysConfig.h"
#include "client/widgets/FixedDialog.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/PictureFont.h"
#include "client/widgets/SlotGuard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace ko::client {

namespace {

const QString LoginSection = QStringLiteral("login");
const QString HostKey = QStringLiteral("hostname");

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, const QRect &at)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at);
    return button;
}

} // namespace

TFrmSeverAdress::TFrmSeverAdress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmSeverAdress"));
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    // Fixed to the picture's size, so the hard-coded control rectangles and painted text stay in
    // place.
    setFixedSize(PictureWidth, PictureHeight);
    buildControls();
}

void TFrmSeverAdress::buildControls()
{
    EditSeverAddress = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    EditSeverAddress->setObjectName(QStringLiteral("EditSeverAddress"));
    EditSeverAddress->setGeometry(24, 72, 208, 24);
    btnOk = makeButton(this, "btnOk", QStringLiteral("确定(&O)"), QRect(40, 124, 80, 28));
    btnCancel = makeButton(this, "btnCancel", QStringLiteral("取消(&C)"), QRect(136, 124, 80, 28));
    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TFrmSeverAdress::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(EditSeverAddress, btnOk);
    setTabOrder(btnOk, btnCancel);
}

void TFrmSeverAdress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred after the base class has shown it, on every show.
    centreOnScreen(*this);
    FormShow();
    EditSeverAddress->setFocus();
}

void TFrmSeverAdress::FormShow()
{
    // Only writes when the file is missing; an existing file is left alone, and its host then
    // replaces the edit's text.
    SysConfig::CreateIfMissing(LoginSection, HostKey, EditSeverAddress->text().trimmed());
    // If the file has no HostName line, or can't be read, the edit ends up empty.
    EditSeverAddress->setText(SysConfig::ReadHost());
}

void TFrmSeverAdress::btnOkClick()
{
    const QString host = EditSeverAddress->text().trimmed();
    // The connection reads the host back from the file, so an unsaved host would be lost.
    if (!SysConfig::Write(LoginSection, HostKey, host)) {
        ShowMessageBox(QStringLiteral("无法保存SysConfig.ini，请检查本软件安装目录的写入权限！"),
                       QStringLiteral("错误"), MessageIcon::Error);
        return;
    }
    NetCardInfo().Host = host;
    accept();
}

void TFrmSeverAdress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient from the top edge to the bottom edge fills the whole dialog.
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    background.setColorAt(1, QColor(0xb9, 0xd3, 0xee));
    painter.fillRect(rect(), background);
    // A faint white band 36 pixels high forms the title strip that the window title is drawn in.
    painter.fillRect(QRect(0, 0, width(), 36), QColor(255, 255, 255, 36));
    painter.setPen(Qt::white);
    painter.setFont(PictureFont(15, true));
    painter.drawText(QRect(0, 0, width(), 36), Qt::AlignCenter, windowTitle());
    painter.setFont(PictureFont(12));
    painter.drawText(QRect(24, 48, 208, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("请输入服务器名称或IP地址："));
    painter.setPen(QColor(0x1d, 0x4e, 0x89));
    painter.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmSeverAdress::keyPressEvent(QKeyEvent *event)
{
    // Enter walks through the controls; a focused button has already taken it as a click.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Without this Enter would reach QDialog and press the default button.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmSeverAdress::mousePressEvent(QMouseEvent *event)
{
    // The right button is left to the base class and never starts a drag.
    if (event->button() == Qt::RightButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Offset from the window's top-left: at window (100,100) and click (130,110) it is (30,10), so
    // moving the mouse to (200,150) puts the window at (170,140).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFrmSeverAdress::mouseMoveEvent(QMouseEvent *event)
{
    // The drag follows only while a button other than the right one is held.
    if (m_dragging && (event->buttons() & ~Qt::RightButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TFrmSeverAdress::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag ends once no button other than the right one is held.
    if (!(event->buttons() & ~Qt::RightButton))
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace ko::client
