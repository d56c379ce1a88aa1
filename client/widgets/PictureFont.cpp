/*
 * Builds a font with a fallback list of CJK faces ending in the platform's default family, so text
 * still renders when none of those faces is installed.
 */
#include "client/widgets/PictureFont.h"

#include <QStringList>

namespace ko::client {

QFont PictureFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC"),
                      font.defaultFamily()});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace ko::client
