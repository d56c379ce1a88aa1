#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ko {

/// An INI file with Windows semantics: section and key names compare without regard to case,
/// the first match wins, and writing keeps the file's order and its other lines.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(std::string path);

    /// Reads the file; a missing file is an empty one.
    bool load();
    /// Writes the file back; false when it cannot be written.
    bool save() const;
    /// Writes the file back readable and writable by its owner only, also when it existed
    /// with wider rights: for a file that holds a password.
    bool savePrivate() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string read(std::string_view section, std::string_view key,
                     std::string_view fallback = {}) const;
    void write(std::string_view section, std::string_view key, std::string_view value);
    /// Removes a key; returns whether it was there.
    bool remove(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);
    bool hasSection(std::string_view section) const;

    void setText(std::string_view text);
    std::string text() const;
    const std::string &path() const { return m_path; }

private:
    struct Line
    {
        std::string raw;
        std::string section; ///< for a section header: its name
        std::string key;     ///< for a key line: its name (trimmed)
        std::string value;
        bool isSection = false;
        bool isKey = false;
    };
    std::ptrdiff_t findSection(std::string_view section) const;
    std::ptrdiff_t findKey(std::string_view section, std::string_view key) const;
    static Line parse(const std::string &raw);

    std::string m_path;
    std::vector<Line> m_lines;
};

} // namespace ko
