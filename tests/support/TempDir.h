#pragma once

#include <string>

namespace ko::test {

/// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    /// Ends with a separator.
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace ko::test
