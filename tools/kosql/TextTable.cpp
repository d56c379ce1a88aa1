/*
 * Collects a header and rows of text cells and renders them either as columns padded by terminal
 * width or as CSV. Widths are counted in code points decoded from UTF-8, with the ranges in isWide
 * taking two columns. The CSV form quotes only the fields that need it.
 */
#include "tools/kosql/TextTable.h"

#include <algorithm>

namespace ko::tools {

namespace {

/// Decodes one UTF-8 sequence; invalid bytes count as one narrow character each.
char32_t nextCodePoint(const std::string &s, std::size_t &i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte sets how many continuation bytes follow. For "é" (C3 A9) extra is 1 and the
    // code point is (0x03 << 6) | 0x29 = 0xE9.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : extra == 1 ? (b & 0x1F) : b;
    ++i;
    // Decoding stops at the first byte that is not a continuation byte, so a short or broken
    // sequence never consumes the bytes after it.
    for (; extra > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

bool isWide(char32_t cp)
{
    // Code points in these ranges take two terminal columns; all others take one.
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF)
           || (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF)
           || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60)
           || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

std::string padded(const std::string &text, std::size_t width)
{
    const std::size_t w = TextTable::displayWidth(text);
    // Text wider than width is returned unchanged and never cut.
    return text + std::string(width > w ? width - w : 0, ' ');
}

} // namespace

std::size_t TextTable::displayWidth(const std::string &text)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();)
        width += isWide(nextCodePoint(text, i)) ? 2 : 1;
    return width;
}

std::string TextTable::csvField(const std::string &text)
{
    // Only fields with a comma, quote, CR or LF are quoted, and an inner quote is doubled: a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string TextTable::aligned() const
{
    std::vector<std::size_t> widths(m_header.size(), 0);
    for (std::size_t c = 0; c < m_header.size(); ++c)
        widths[c] = displayWidth(m_header[c]);
    for (const auto &row : m_rows)
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(row[c]));
    auto line = [&](const std::vector<std::string> &cells) {
        std::string out;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            out += c ? " | " : " ";
            out += padded(c < cells.size() ? cells[c] : std::string(), widths[c]);
        }
        // Trailing padding is removed, so the last column leaves no spaces at the end of a line.
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out + "\n";
    };
    std::string out = line(m_header);
    std::string rule;
    for (std::size_t c = 0; c < widths.size(); ++c)
        rule += (c ? "-+-" : "-") + std::string(widths[c], '-');
    out += rule + "-\n";
    for (const auto &row : m_rows)
        out += line(row);
    out += "(" + std::to_string(m_rows.size()) + (m_rows.size() == 1 ? " row)\n" : " rows)\n");
    return out;
}

std::string TextTable::csv() const
{
    std::string out;
    auto line = [&](const std::vector<std::string> &cells) {
        // Every cell of a row is written, even past the header's column count. There is no row
        // count.
        for (std::size_t c = 0; c < cells.size(); ++c)
            out += (c ? "," : "") + csvField(cells[c]);
        out += "\n";
    };
    line(m_header);
    for (const auto &row : m_rows)
        line(row);
    return out;
}

} // namespace ko::tools
