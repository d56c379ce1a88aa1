#pragma once

#include <string>
#include <string_view>

namespace ko::client {

/// Number formats of the form "#,0.00": '0' a digit always shown, '#' a digit shown when
/// significant, '.' the decimal point, ',' anywhere in the integer part groups thousands;
/// quoted text and other characters are copied. Up to three sections "positive;negative;zero".
/// Rounds half away from zero. "#,#.##" shows 0 as empty text.
class DisplayFormat
{
public:
    static std::string formatFloat(std::string_view format, double value);
    /// The edit format the client derives from a display format: without thousands separators.
    static std::string editFormatOf(std::string_view displayFormat);
    /// Reads a number as such formats show it ("1,050.00", " -3.5"): thousands separators and
    /// blanks are passed over. False for anything else, an empty text included.
    static bool readNumber(std::string_view text, double &value);
};

} // namespace ko::client
