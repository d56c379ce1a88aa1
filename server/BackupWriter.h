#pragma once

#include "db/Database.h"

#include <ctime>
#include <string>

namespace ko::server {

/// Writes a statement script of every user table of an account database into the backup folder:
/// per table a delete line, then one insert line per row, each followed by an empty line.
class BackupWriter
{
public:
    BackupWriter(db::Database &account, std::string folder);

    /// Writes the script; false when the file cannot be saved. Reading errors propagate.
    bool write();
    /// The file written last.
    const std::string &path() const { return m_path; }

    /// "YYYYMMDDHHMMSS_备份数据.txt" for a moment in local time.
    static std::string fileName(std::time_t moment);

private:
    std::string script();

    db::Database &m_account;
    std::string m_folder;
    std::string m_path;
};

} // namespace ko::server
