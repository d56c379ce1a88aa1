#pragma once

#include <QString>

namespace ko::client {

/// The Chinese numeral of one digit "1" … "9"; anything else, "0" included, gives "0".
QString DigitToChinese(const QString &digit);

} // namespace ko::client
