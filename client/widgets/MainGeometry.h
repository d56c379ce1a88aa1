#pragma once

class QWidget;

namespace ko::client {

/// Sizes the client's other windows take from the main window, recorded once when it is
/// created: list forms open a little smaller than it and centred, tree forms smaller still.
struct TMainGeometry
{
    int ClientHeight = 0;
    int ClientWidth = 0;
    /// Window height minus client height; list forms use it as their top.
    int BorderHeight = 0;
    int ListHeight = 0;
    int ListWidth = 0;
    int ListLeft = 0;
    int TreeHeight = 0;
    int TreeWidth = 0;

    /// The record for a window of that outer width and height and that client area.
    static TMainGeometry FromSizes(int windowWidth, int windowHeight, int clientWidth,
                                   int clientHeight);
    /// The record for `window` as it is now.
    static TMainGeometry Of(const QWidget &window);
};

/// The record of the running client's main window.
TMainGeometry &MainGeometry();

} // namespace ko::client
