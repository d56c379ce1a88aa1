#pragma once

#include <string>
#include <string_view>

namespace ko::jet {

/// Reads the text between the hashes of a Jet date literal the way Jet does: ISO dates, US
/// month/day/year (swapped when only the other reading is a date), month names, two-digit
/// years (00–29 → 2000s), an optional time with AM/PM, a time alone on 1899-12-30.
class JetDateLiteral
{
public:
    /// The stored form "YYYY-MM-DD HH:MM:SS", or false when the text is no date.
    static bool parse(std::string_view text, std::string &out);
};

} // namespace ko::jet
