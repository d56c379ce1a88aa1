#include "client/forms/MnemonicCode.h"

#include "client/forms/PinyinLevel2.h"
#include "shared/Error.h"

#include <QByteArray>

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <string>

namespace ko::client {

namespace {

constexpr int MaxCodeLength = 5;
constexpr char Other = 'V';

// The first level is ordered by reading, so each initial covers one run of codes.
struct InitialRun
{
    int first;
    char letter;
};

constexpr InitialRun Level1Runs[] = {
        {45217, 'A'}, {45253, 'B'}, {45761, 'C'}, {46318, 'D'}, {46826, 'E'}, {47010, 'F'},
        {47297, 'G'}, {47614, 'H'}, {48119, 'J'}, {49062, 'K'}, {49324, 'L'}, {49896, 'M'},
        {50371, 'N'}, {50614, 'O'}, {50622, 'P'}, {50906, 'Q'}, {51387, 'R'}, {51446, 'S'},
        {52218, 'T'}, {52698, 'W'}, {52980, 'X'}, {53689, 'Y'}, {54481, 'Z'},
};
constexpr int Level1Last = 55289; // 0xD7F9: the row's last five places are empty

constexpr int FirstColumn = 0xA1;
constexpr int LastColumn = 0xFE;
constexpr int Level2FirstRow = 0xD8;
constexpr int Level2LastRow = Level2FirstRow + PinyinLevel2Rows - 1;

struct IconvCloser
{
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

/// The text in GB18030, which encodes every Unicode character: GB2312's characters as the same
/// two bytes, others in two or four bytes.
std::string toGb18030(const QString &text)
{
    const iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Error("无法将文字转换为 GB18030 编码");
    const std::unique_ptr<void, IconvCloser> closer(cd);

    QByteArray utf8 = text.toUtf8();
    // A character takes at least one byte of UTF-8 and at most four of GB18030.
    std::string out(std::size_t(utf8.size()) * 4, '\0');
    char *in = utf8.data();
    std::size_t inLeft = std::size_t(utf8.size());
    char *to = out.data();
    std::size_t toLeft = out.size();
    if (iconv(cd, &in, &inLeft, &to, &toLeft) == std::size_t(-1))
        throw Error("无法将文字转换为 GB18030 编码");
    out.resize(out.size() - toLeft);
    return out;
}

bool isGbColumn(int byte)
{
    return byte >= FirstColumn && byte <= LastColumn;
}

} // namespace

char PinyinInitial(int code)
{
    const int row = code >> 8;
    const int column = code & 0xFF;
    // Checking both bytes keeps GBK's extra characters, which share the numeric range of the
    // first level but not its order, and any odd pair, out of both tables.
    if (code < 0 || code > 0xFFFF || !isGbColumn(column))
        return Other;
    if (code >= Level1Runs[0].first && code <= Level1Last) {
        char letter = Other;
        for (const InitialRun &run : Level1Runs)
            if (code >= run.first)
                letter = run.letter;
        return letter;
    }
    if (row >= Level2FirstRow && row <= Level2LastRow)
        return PinyinLevel2Initials[(row - Level2FirstRow) * PinyinLevel2Columns
                                    + (column - FirstColumn)];
    return Other;
}

QString MnemonicCode(const QString &text)
{
    const std::string bytes = toGb18030(text);
    QString code;
    std::size_t i = 0;
    while (i < bytes.size() && code.size() < MaxCodeLength) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        if (first < 0x80) {
            code += QChar(first);
            ++i;
            continue;
        }
        const auto second = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        // A digit as second byte marks GB18030's four-byte form: one character, not two.
        if (second >= '0' && second <= '9') {
            code += QChar(Other);
            i += 4;
        } else {
            code += QChar(PinyinInitial(first * 256 + second));
            i += 2;
        }
    }
    return code;
}

} // namespace ko::client
