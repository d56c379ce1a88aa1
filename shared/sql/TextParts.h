#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ko::sql {

/// The parts of `text` between separators, empty parts kept except a last one:
/// "a;;b;" gives a, "", b. None when the text or the separator is empty.
std::optional<std::vector<std::string>> SplitText(std::string_view text,
                                                  std::string_view separator);

/// The decimal text of n with zeros in front up to `width` characters; a longer number is
/// returned as it is.
std::string PadNumber(int width, std::int64_t n);

/// Every run of decimal digits padded with leading zeros to `width` digits; a longer run keeps
/// only its last `width` digits. Other characters are copied.
std::string PadDigitRuns(std::string_view text, int width);

} // namespace ko::sql
