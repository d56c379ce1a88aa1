#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace ko::server {

/// The server log shared by every data service module: newest entry first, capped in size.
/// Appends come from every module thread and are serialised.
class ServerLog
{
public:
    static constexpr std::size_t MaxCharacters = 10240;
    /// What one entry may put into the log and onto the server's output: a statement of
    /// megabytes is shown by its beginning and its size.
    static constexpr std::size_t MaxEntryCharacters = 2000;

    /// Called after each append with the new entry, on the appending thread.
    using Listener = std::function<void(const std::string &entry)>;

    void append(std::string entry);
    std::string text() const;
    void clear();
    void setListener(Listener listener);

    /// The statement hook of an account connection: logs the statement and refuses an UPDATE
    /// that has no SET anywhere in it (logged "Not Execute: …"). Returns whether it may run.
    bool admitStatement(const std::string &statement);

    /// Cuts UTF-8 text to at most `characters` characters without splitting one.
    static std::string firstCharacters(const std::string &text, std::size_t characters);

private:
    mutable std::mutex m_mutex;
    std::string m_text;
    Listener m_listener;
};

} // namespace ko::server
