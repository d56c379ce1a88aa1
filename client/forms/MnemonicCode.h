#pragma once

#include <QString>

namespace ko::client {

/// The pinyin initial of the GB2312 character whose two bytes make `code` (first byte × 256 +
/// second byte): 'A'–'Z' for a Chinese character of either level, 'V' for anything else,
/// including byte pairs outside the GB2312 rows and columns.
char PinyinInitial(int code);

/// A short code to find a name by: the pinyin initials of its Chinese characters, other ASCII
/// characters copied, every other character 'V'; the first five characters of that. Throws
/// ko::Error when the system cannot convert text to GB18030.
QString MnemonicCode(const QString &text);

} // namespace ko::client
