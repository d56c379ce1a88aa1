/*
 * Maps one digit character to its Chinese numeral by indexing a string of the nine numerals.
 */
#include "client/session/ChineseNumerals.h"

namespace ko::client {

QString DigitToChinese(const QString &digit)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九");
    if (digit.size() == 1 && digit[0] >= u'1' && digit[0] <= u'9')
        return QString(numerals[digit[0].unicode() - u'1']);
    return QStringLiteral("0");
}

} // namespace ko::client
