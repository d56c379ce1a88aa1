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
    const std::string text = script();
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    m_path = m_folder + fileName(std::time(nullptr));
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << text;
    return bool(out.flush());
}

} // namespace ko::server
