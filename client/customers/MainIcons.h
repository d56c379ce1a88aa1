#pragma once

#include <QIcon>
#include <QList>
#include <QString>

namespace ko::client {

/// The main window's pictures, drawn here rather than shipped as files: one 32 × 32 picture
/// per tool bar button and the four images of the customer tree.
class TMainIcons
{
public:
    /// The picture of the tool bar button with that object name (a neutral one when unknown).
    static QIcon ToolButton(const QString &buttonName);

    enum TreeImage { OpenFolder = 0, ClosedFolder = 1, Leaf = 2, SelectedLeaf = 3 };
    /// The tree's image list, in TreeImage order.
    static QList<QIcon> TreeImages();
};

} // namespace ko::client
