/*
 * Finds the first installed name of the Song face and puts it ahead of the picture font's fallback
 * list.
 */
#include "client/widgets/SongFont.h"

#include "client/widgets/PictureFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace ko::client {

QString InstalledSongFamily()
{
    const QStringList families = QFontDatabase::families();
    // Names are tried in this order, and only exact matches in the font database count.
    for (const char *family : {"宋体", "SimSun", "NSimSun"}) {
        if (families.contains(QString::fromUtf8(family)))
            return QString::fromUtf8(family);
    }
    return {};
}

QFont SongFont(qreal pointSize, bool bold)
{
    // The picture font's faces are the ones known to carry Chinese glyphs.
    QFont font = PictureFont(1, bold);
    QStringList families = font.families();
    if (const QString song = InstalledSongFamily(); !song.isEmpty())
        families.prepend(song);
    font.setFamilies(families);
    // Setting a point size replaces the pixel size passed to PictureFont.
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace ko::client
