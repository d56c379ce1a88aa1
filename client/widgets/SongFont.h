#pragma once

#include <QFont>
#include <QString>

namespace ko::client {

/// The installed face of 宋体 under one of its names; empty when none is installed.
QString InstalledSongFamily();

/// 宋体 at `pointSize` where it is installed, else a face that carries Chinese glyphs.
QFont SongFont(qreal pointSize, bool bold = false);

} // namespace ko::client
