#pragma once

#include <QByteArray>
#include <QString>

namespace ko::client {

/// Turns the bytes of a text file into UTF-8: UTF-8 with or without a byte-order mark, or
/// GB18030 (and so GBK and GB2312), told apart by the byte-order mark and the character-set
/// detector.
class ImportTextDecoder
{
public:
    enum class Encoding { Utf8, Gb18030 };

    static Encoding Detect(const QByteArray &bytes);
    /// The text as UTF-8 without a byte-order mark; throws ko::Error when the bytes are not
    /// valid in the detected encoding.
    static QByteArray ToUtf8(const QByteArray &bytes);
};

} // namespace ko::client
