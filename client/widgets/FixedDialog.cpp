/*
 * Fixes a dialog's size and title-bar buttons and attaches a helper that recentres the dialog on
 * every show event. The helper is a child of the dialog, so it is destroyed with it.
 */
#include "client/widgets/FixedDialog.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>

namespace ko::client {

namespace {

/// Centres its dialog whenever it is about to be shown.
class CentreOnShow : public QObject
{
public:
    explicit CentreOnShow(QWidget &window)
        : QObject(&window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            centreOnScreen(*static_cast<QWidget *>(watched));
        // Returning false lets the show event go on to the dialog as usual.
        return false;
    }
};

} // namespace

void makeFixedDialog(QDialog &dialog, TitleButtons buttons)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (buttons == TitleButtons::Close)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog.setWindowFlags(flags);
    // The size hint is read now, so controls added later do not change the fixed size.
    dialog.setFixedSize(dialog.sizeHint());
    new CentreOnShow(dialog);
}

void centreOnScreen(QWidget &window)
{
    if (QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace ko::client
