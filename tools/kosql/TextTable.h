#pragma once

#include <string>
#include <vector>

namespace ko::tools {

/// Prints rows as an aligned table (wide characters count double) or as CSV.
class TextTable
{
public:
    explicit TextTable(std::vector<std::string> header)
        : m_header(std::move(header))
    {}

    void addRow(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }
    std::string aligned() const;
    std::string csv() const;

    /// Columns a text takes on a terminal: East Asian wide characters take two.
    static std::size_t displayWidth(const std::string &text);
    static std::string csvField(const std::string &text);

private:
    std::vector<std::string> m_header;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace ko::tools
