#pragma once

#include <map>
#include <mutex>
#include <string>

namespace ko::server {

/// Which account database files the modules of this server use, so that a compaction, which
/// needs a file to itself, can refuse while another module has it and keep others out meanwhile.
class AccountFileRegistry
{
public:
    static AccountFileRegistry &instance();

    void attach(const std::string &path, const void *module);
    void detach(const std::string &path, const void *module);

    /// Marks the file as being compacted by `module`; false when another module uses it.
    bool beginCompaction(const std::string &path, const void *module);
    void endCompaction(const std::string &path);
    /// Whether a module other than `module` is compacting the file right now.
    bool isCompactedByOther(const std::string &path, const void *module) const;

private:
    struct Entry
    {
        std::map<const void *, int> users;
        const void *compactedBy = nullptr;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_files;
};

} // namespace ko::server
