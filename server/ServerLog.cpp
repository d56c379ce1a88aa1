/*
 * Keeps the log as one newest-first string under a mutex, with a blank line after each entry and
 * the whole text cut to a character cap. admitStatement logs statements through the same append.
 */
#include "server/ServerLog.h"

#include <cctype>

namespace ko::server {

std::string ServerLog::firstCharacters(const std::string &text, std::size_t characters)
{
    std::size_t count = 0;
    // Only UTF-8 lead bytes are counted: for "añb" and 2 characters, the cut falls at the byte of
    // b, giving "añ" whole.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte belongs to the character before it
        if (count == characters)
            return text.substr(0, i);
        ++count;
    }
    return text;
}

void ServerLog::append(std::string entry)
{
    // 1000 three-byte characters (3000 bytes) are within the cap and stay whole. 2500 ASCII bytes
    // become their first 2000 characters plus a size note.
    if (entry.size() > MaxEntryCharacters) { // bytes: a cheap first test before counting
        std::string shown = firstCharacters(entry, MaxEntryCharacters);
        if (shown.size() < entry.size())
            entry = std::move(shown) + "… (" + std::to_string(entry.size()) + " bytes in all)";
    }
    Listener listener;
    {
        std::lock_guard lock(m_mutex);
        std::string next;
        next.reserve(entry.size() + 4 + m_text.size());
        next += entry;
        next += "\r\n\r\n";
        next += m_text;
        // The new entry is put in front before the cut, so the oldest text at the end drops off
        // past 10240 characters.
        m_text = firstCharacters(next, MaxCharacters);
        listener = m_listener;
    }
    // The listener is called after the lock is released, so it may itself append or set a listener
    // without deadlocking on the mutex.
    if (listener)
        listener(entry);
}

std::string ServerLog::text() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

void ServerLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_text.clear();
}

void ServerLog::setListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

bool ServerLog::admitStatement(const std::string &statement)
{
    std::string upper = statement;
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const bool refused
            = upper.compare(0, 6, "UPDATE") == 0 && upper.find("SET") == std::string::npos;
    append(refused ? "Not Execute: " + statement : statement);
    return !refused;
}

} // namespace ko::server
