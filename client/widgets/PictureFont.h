#pragma once

#include <QFont>

namespace ko::client {

/// A font for texts the client paints itself, preferring faces that carry Chinese glyphs.
QFont PictureFont(int pixelSize, bool bold = false);

} // namespace ko::client
