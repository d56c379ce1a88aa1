/*
 * Keeps one process-wide table, behind a mutex, of which modules hold each account file, how many
 * times, and which module is compacting it. An entry lives while it has users or a compaction.
 */
#include "server/AccountFileRegistry.h"

namespace ko::server {

AccountFileRegistry &AccountFileRegistry::instance()
{
    // Created on first use; initialising a function-local static is thread-safe.
    static AccountFileRegistry registry;
    return registry;
}

void AccountFileRegistry::attach(const std::string &path, const void *module)
{
    std::lock_guard lock(m_mutex);
    // Counts per module, so a module may attach the same file several times and must detach as
    // often.
    ++m_files[path].users[module];
}

void AccountFileRegistry::detach(const std::string &path, const void *module)
{
    std::lock_guard lock(m_mutex);
    auto file = m_files.find(path);
    if (file == m_files.end())
        return;
    auto user = file->second.users.find(module);
    if (user != file->second.users.end() && --user->second <= 0)
        file->second.users.erase(user);
    // The entry stays while a compaction runs, so the compaction mark is not lost.
    if (file->second.users.empty() && !file->second.compactedBy)
        m_files.erase(file);
}

bool AccountFileRegistry::beginCompaction(const std::string &path, const void *module)
{
    std::lock_guard lock(m_mutex);
    Entry &e = m_files[path];
    // A second compaction is refused even for the same module, while the compacting module's own
    // attachments do not block it.
    if (e.compactedBy)
        return false;
    for (const auto &[user, count] : e.users)
        if (user != module && count > 0)
            return false;
    e.compactedBy = module;
    return true;
}

void AccountFileRegistry::endCompaction(const std::string &path)
{
    std::lock_guard lock(m_mutex);
    auto file = m_files.find(path);
    if (file == m_files.end())
        return;
    // Clears the mark whichever module set it.
    file->second.compactedBy = nullptr;
    if (file->second.users.empty())
        m_files.erase(file);
}

bool AccountFileRegistry::isCompactedByOther(const std::string &path, const void *module) const
{
    std::lock_guard lock(m_mutex);
    auto file = m_files.find(path);
    return file != m_files.end() && file->second.compactedBy && file->second.compactedBy != module;
}

} // namespace ko::server
