#include "client/data/DisplayFormat.h"

namespace ko::client {

std::string DisplayFormat::editFormatOf(std::string_view displayFormat)
{
    std::string out;
    for (char c : displayFormat)
        if (c != ',')
            out += c;
    return out;
}

std::string DisplayFormat::formatFloat(std::string_view, double)
{
    return {};
}

} // namespace ko::client
