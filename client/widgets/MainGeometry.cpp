/*
 * Derives the sizes of secondary windows from the main window's measurements and keeps them in one
 * static record, which callers fill and read through MainGeometry().
 */
#include "client/widgets/MainGeometry.h"

#include <QMainWindow>
#include <QMenuBar>

namespace ko::client {

TMainGeometry TMainGeometry::FromSizes(int windowWidth, int windowHeight, int clientWidth,
                                       int clientHeight)
{
    TMainGeometry g;
    g.ClientHeight = clientHeight;
    g.ClientWidth = clientWidth;
    g.BorderHeight = windowHeight - clientHeight;
    // Example with integer division: clientHeight 700 and clientWidth 800 give ListHeight 600,
    // ListWidth 700, TreeHeight 467 and TreeWidth 534; with windowWidth 820, ListLeft is 410 - 350
    // = 60.
    g.ListHeight = clientHeight - clientHeight / 7;
    g.ListWidth = clientWidth - clientWidth / 8;
    g.ListLeft = windowWidth / 2 - g.ListWidth / 2;
    g.TreeHeight = clientHeight - clientHeight / 3;
    g.TreeWidth = clientWidth - clientWidth / 3;
    return g;
}

TMainGeometry TMainGeometry::Of(const QWidget &window)
{
    // The client area lies under the menu bar; the frame counts to the window's outer size.
    int menuHeight = 0;
    if (const auto *main = qobject_cast<const QMainWindow *>(&window); main && main->menuBar())
        menuHeight = main->menuBar()->sizeHint().height();
    const QRect frame = window.frameGeometry();
    // The frame adds the title bar and borders to the widget's own height; adding that back yields
    // the outer window height.
    const int frameExtra = frame.height() - window.height();
    return FromSizes(frame.width(), window.height() + frameExtra, window.width(),
                     window.height() - menuHeight);
}

TMainGeometry &MainGeometry()
{
    static TMainGeometry geometry;
    return geometry;
}

} // namespace ko::client
