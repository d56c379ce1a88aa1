/*
 * Small text helpers for building SQL and codes. They split a text at a separator, left-pad a
 * number with zeros, and pad every digit run inside a text to a fixed width.
 */
#include "shared/sql/TextParts.h"

namespace ko::sql {

std::optional<std::vector<std::string>> SplitText(std::string_view text, std::string_view separator)
{
    if (text.empty() || separator.empty())
        return std::nullopt;
    std::vector<std::string> parts;
    // Each pass cuts off the text up to and including the found separator. For example, "a;;b;"
    // with ";" yields "a", then "", then "b", and leaves nothing over. A leading separator gives
    // an empty first part.
    for (auto pos = text.find(separator); pos != std::string_view::npos;
         pos = text.find(separator)) {
        parts.emplace_back(text.substr(0, pos));
        text.remove_prefix(pos + separator.size());
    }
    if (!text.empty())
        parts.emplace_back(text);
    return parts;
}

std::string PadNumber(int width, std::int64_t n)
{
    std::string digits = std::to_string(n);
    // Zeros go in front of the sign-free digits, so for example width 4 and n 42 give "0042".
    if (std::int64_t(digits.size()) < width)
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return digits;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string padRun(std::string_view run, int width)
{
    const std::size_t w = width > 0 ? std::size_t(width) : 0;
    // A run longer than the width keeps its tail: "12345" at width 3 becomes "345". A shorter run
    // such as "7" becomes "007".
    if (run.size() >= w)
        return std::string(run.substr(run.size() - w));
    return std::string(w - run.size(), '0') + std::string(run);
}

} // namespace

std::string PadDigitRuns(std::string_view text, int width)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i])) {
            out += text[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        out += padRun(text.substr(start, i - start), width);
    }
    return out;
}

} // namespace ko::sql
