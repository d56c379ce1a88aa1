#include "client/import/ImportTextDecoder.h"

#include "shared/Error.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <uchardet.h>

namespace ko::client {

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts, and so finds errors, only when its result is taken.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QString detectorAnswer(const QByteArray &bytes)
{
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
            uchardet_new(), uchardet_delete);
    if (!detector)
        return {};
    // The head of a file decides as well as the whole of it and costs a fraction.
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 256 * 1024);
    if (uchardet_handle_data(detector.get(), bytes.constData(), std::size_t(sample)) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QString::fromLatin1(uchardet_get_charset(detector.get())).toUpper();
}

QByteArray fromGb18030(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        throw Error("系统不能转换GB18030编码的文件。");
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    QByteArray out(bytes.size() * 2 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    std::size_t inLeft = std::size_t(bytes.size());
    char *to = out.data();
    std::size_t outLeft = std::size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) != std::size_t(-1))
            continue;
        if (errno == E2BIG) {
            const qsizetype used = to - out.data();
            out.resize(out.size() * 2);
            to = out.data() + used;
            outLeft = std::size_t(out.size() - used);
            continue;
        }
        throw Error(QString("文件的第%1个字节不是有效的文字编码。")
                            .arg(qsizetype(in - bytes.constData()) + 1)
                            .toStdString());
    }
    out.resize(to - out.data());
    return out;
}

} // namespace

ImportTextDecoder::Encoding ImportTextDecoder::Detect(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Mark))
        return Encoding::Utf8;
    const QString answer = detectorAnswer(bytes);
    if (answer.startsWith("GB") || answer == "HZ-GB-2312")
        return Encoding::Gb18030;
    if (answer == "UTF-8" || answer == "ASCII")
        return Encoding::Utf8;
    // The detector is unsure on short texts: bytes that are valid UTF-8 almost never are
    // meant as anything else, and the other encoding these files come in is GB18030.
    return validUtf8(bytes) ? Encoding::Utf8 : Encoding::Gb18030;
}

QByteArray ImportTextDecoder::ToUtf8(const QByteArray &bytes)
{
    if (Detect(bytes) == Encoding::Gb18030)
        return fromGb18030(bytes);
    const QByteArray text = bytes.startsWith(Utf8Mark) ? bytes.mid(3) : bytes;
    if (!validUtf8(text))
        throw Error("文件不是有效的UTF-8文本。");
    return text;
}

} // namespace ko::client
