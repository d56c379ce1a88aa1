#pragma once

namespace ko::client {

/// Gives a variable a value for the length of a scope and puts the old one back.
template<typename T>
class ScopedValue
{
public:
    ScopedValue(T &target, T value)
        : m_target(target)
        , m_saved(target)
    {
        m_target = value;
    }
    ~ScopedValue() { m_target = m_saved; }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_target;
    T m_saved;
};

} // namespace ko::client
