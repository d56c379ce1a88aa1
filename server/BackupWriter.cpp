#include "server/BackupWriter.h"

#include "server/ServerQuery.h"
#include "server/UserTables.h"
#include "shared/sql/TableScript.h"

#include <filesystem>
#include <fstream>

namespace ko::server {

BackupWriter::BackupWriter(db::Database &account, std::string folder)
    : m_account(account)
    , m_folder(std::move(folder))
{}

std::string BackupWriter::fileName(std::time_t moment)
{
    std::tm tm{};
    localtime_r(&moment, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    return std::string(stamp) + "_备份数据.txt";
}

std::string BackupWriter::script()
{
    ServerQuery query(m_account);
    std::string text;
    for (const std::string &table : listUserTables(m_account, false, false)) {
        std::vector<std::string> lines;
        sql::BuildTableScript(query, table, lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += lines[i];
            // The delete line stands alone; every insert line is followed by an empty line.
            text += i == 0 ? "\r\n" : "\r\n\r\n";
        }
    }
    return text;
}

bool BackupWriter::write()
{
    namespace fs = std::filesystem;
    const std::string text = script();
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    // The scripts hold every user's password: the folder and the files are the owner's only,
    // also a folder an older version left open to everyone.
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    m_path = m_folder + fileName(std::time(nullptr));
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ec);
    bool written = !ec && bool(out << text) && bool(out.flush());
    out.close();
    written = written && !out.fail();
    if (!written)
        fs::remove(m_path, ec); // half a script must not pass for a backup
    return written;
}

} // namespace ko::server
