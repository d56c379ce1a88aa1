/*
 * Keeps an INI file in memory as a list of parsed lines, each still holding its raw text. load or
 * setText fill the list; read, value, write and remove find their line through findSection and
 * findKey, which scan from the top and take the first case-insensitive match. write and remove
 * touch only the matched line or insert new ones, so comments, blank lines and order survive.
 * text() joins the raw lines with CRLF endings for save and savePrivate.
 */
#include "shared/IniFile.h"

#include "shared/schema/Schema.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace ko {

namespace {

// Strips spaces, tabs and carriage returns at both ends; an all-blank string gives empty text.
std::string trimmed(std::string_view s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

} // namespace

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{}

// Classifies one line as a bracketed header, a key=value pair, or anything else (blank, comment,
// malformed), which is kept only as raw text.
IniFile::Line IniFile::parse(const std::string &raw)
{
    Line line;
    line.raw = raw;
    const std::string t = trimmed(raw);
    // A '[' line without ']' is neither header nor key, so it does not end the preceding section's
    // range either.
    if (t.size() >= 2 && t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string::npos) {
            line.isSection = true;
            // For "[ Main ] x" the name is "Main"; text after the ']' is ignored.
            line.section = trimmed(std::string_view(t).substr(1, close - 1));
        }
        return line;
    }
    if (t.empty() || t.front() == ';')
        return line;
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
    const auto eq = t.find('=');
    if (eq == std::string::npos)
        return line;
    line.isKey = true;
    line.key = trimmed(std::string_view(t).substr(0, eq));
    line.value = trimmed(std::string_view(t).substr(eq + 1));
    return line;
}

bool IniFile::load()
{
    m_lines.clear();
    std::ifstream in(m_path, std::ios::binary);
    // The lines were already cleared, so a missing or unreadable file leaves an empty file in
    // memory.
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    setText(ss.str());
    return true;
}

void IniFile::setText(std::string_view text)
{
    m_lines.clear();
    std::size_t start = 0;
    // A final newline adds no empty last line: "a\nb\n" gives two lines, because the loop ends
    // once start reaches the size.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string raw(text.substr(start, end - start));
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        if (m_lines.empty() && raw.rfind("\xEF\xBB\xBF", 0) == 0)
            raw.erase(0, 3); // a byte-order mark is not part of the first line
        m_lines.push_back(parse(raw));
        start = end + 1;
    }
}

std::string IniFile::text() const
{
    std::string out;
    for (const auto &l : m_lines) {
        out += l.raw;
        // Every line, the last one included, gets a CRLF ending, whatever endings the loaded text
        // had.
        out += "\r\n";
    }
    return out;
}

bool IniFile::save() const
{
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << text();
    return bool(out.flush());
}

bool IniFile::savePrivate() const
{
    // Created with the owner's rights alone and narrowed before the text goes in: no moment
    // in which another user could read it. A file of another owner keeps the rights that
    // owner gave it (only the owner may change them), and its text is not lost for that.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool narrowed = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 || errno == EPERM;
    // Truncation comes after the rights are narrowed rather than through O_TRUNC; if narrowing
    // fails for any other reason, the old text stays and false is returned.
    bool ok = narrowed && ::ftruncate(fd, 0) == 0;
    const std::string out = text();
    // write may take only part of the text; the loop resumes at the first unwritten byte and stops
    // on a zero or negative return.
    for (std::size_t done = 0; ok && done < out.size();) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    return ::close(fd) == 0 && ok;
}

std::ptrdiff_t IniFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].isSection && schema::sameName(m_lines[i].section, section))
            return std::ptrdiff_t(i);
    return -1;
}

std::ptrdiff_t IniFile::findKey(std::string_view section, std::string_view key) const
{
    const std::ptrdiff_t s = findSection(section);
    if (s < 0)
        return -1;
    // Only the lines up to the next header are searched, so keys under a later header with the
    // same name are not found.
    for (std::size_t i = std::size_t(s) + 1; i < m_lines.size() && !m_lines[i].isSection; ++i)
        if (m_lines[i].isKey && schema::sameName(m_lines[i].key, key))
            return std::ptrdiff_t(i);
    return -1;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const std::ptrdiff_t i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    return m_lines[std::size_t(i)].value;
}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view fallback) const
{
    auto v = value(section, key);
    return v ? *v : std::string(fallback);
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string raw = std::string(key) + "=" + std::string(value);
    const std::ptrdiff_t k = findKey(section, key);
    // An existing key keeps its own spelling and place; its raw text is rebuilt, so "Port = 80"
    // becomes "Port=90".
    if (k >= 0) {
        m_lines[std::size_t(k)]
                = parse(std::string(m_lines[std::size_t(k)].key) + "=" + std::string(value));
        return;
    }
    std::ptrdiff_t s = findSection(section);
    // A missing section is appended at the end of the file, with the key as its only line.
    if (s < 0) {
        m_lines.push_back(parse("[" + std::string(section) + "]"));
        m_lines.push_back(parse(raw));
        return;
    }
    // After the section's last key, so that blank lines and comments between sections stay put.
    std::size_t at = std::size_t(s) + 1;
    // With no keys yet, at stays just after the header and the new key becomes the section's first
    // line.
    for (std::size_t i = at; i < m_lines.size() && !m_lines[i].isSection; ++i)
        if (m_lines[i].isKey)
            at = i + 1;
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(at), parse(raw));
}

bool IniFile::remove(std::string_view section, std::string_view key)
{
    // Only the first match goes; a duplicate further down the same section then becomes the
    // visible one.
    const std::ptrdiff_t k = findKey(section, key);
    if (k < 0)
        return false;
    m_lines.erase(m_lines.begin() + k);
    return true;
}

void IniFile::removeSection(std::string_view section)
{
    const std::ptrdiff_t s = findSection(section);
    if (s < 0)
        return;
    // Takes the header and every line up to the next header, comments and blanks included; a
    // second section of the same name stays.
    std::size_t end = std::size_t(s) + 1;
    while (end < m_lines.size() && !m_lines[end].isSection)
        ++end;
    m_lines.erase(m_lines.begin() + s, m_lines.begin() + std::ptrdiff_t(end));
}

bool IniFile::hasSection(std::string_view section) const
{
    return findSection(section) >= 0;
}

} // namespace ko
