/*
 * Each draw moves one 64-bit state forward by a fixed step and scrambles the result. The helpers
 * turn those draws into ranges, percentages and digit strings.
 */
#include "tools/demodata/DemoRandom.h"

namespace ko::tools {

std::uint64_t DemoRandom::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int DemoRandom::below(int n)
{
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

int DemoRandom::between(int low, int high)
{
    return low + below(high - low + 1);
}

bool DemoRandom::chance(int percent)
{
    return below(100) < percent;
}

std::string DemoRandom::digits(int count)
{
    // The first digit comes from 1…9 and every later one from 0…9. A count below 2 still gives one
    // digit.
    std::string out(1, static_cast<char>('1' + below(9)));
    while (static_cast<int>(out.size()) < count)
        out += static_cast<char>('0' + below(10));
    return out;
}

} // namespace ko::tools
