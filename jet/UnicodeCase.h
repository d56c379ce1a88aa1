#pragma once

#include <string>
#include <string_view>

namespace ko::jet {

/// Letter case of every Unicode letter (simple one-to-one mappings, Unicode 14), as Jet ignores
/// case when it compares text and changes it in UCase/LCase.
class UnicodeCase
{
public:
    static char32_t fold(char32_t c);
    static char32_t upper(char32_t c);
    static char32_t lower(char32_t c);

    /// Decodes one code point at i and moves i past it. A byte that is not valid UTF-8 comes
    /// back alone as U+DC80–U+DCFF, which no letter maps to and encode() writes back as the
    /// byte, so that any text has a reading and keeps its bytes.
    static char32_t decode(std::string_view s, std::size_t &i);
    static void encode(char32_t c, std::string &out);

    /// Orders texts by their case-folded code points: a total order, which an index needs.
    static int compare(std::string_view a, std::string_view b);
};

} // namespace ko::jet
