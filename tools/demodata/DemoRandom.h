#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ko::tools {

/// A small pseudo-random source whose sequence depends on the seed alone (splitmix64), so the
/// demonstration data come out the same with every compiler and library.
class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed)
        : m_state(seed)
    {}

    std::uint64_t next();
    /// 0 … n-1; n must be positive.
    int below(int n);
    /// low … high, both included.
    int between(int low, int high);
    /// True in `percent` of the draws.
    bool chance(int percent);
    /// `count` decimal digits, the first one not 0.
    std::string digits(int count);

    template<typename T>
    const T &pick(const std::vector<T> &items)
    {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t m_state;
};

} // namespace ko::tools
