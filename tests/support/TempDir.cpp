/*
 * Makes a uniquely named folder under the system's temporary folder and removes it, with
 * everything in it, on destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace ko::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kotest-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the created folder's path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    // Errors while removing land in ec and are ignored, so the destructor does not throw.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace ko::test
