#include "tests/jet/JetEngineDatabase.h"

#include "tests/jet/JetTestDatabase.h"
#include "tests/jet/PgJetDatabase.h"

#include <cstdlib>
#include <stdexcept>

namespace ko::jet::test {

std::unique_ptr<JetEngineDatabase> JetEngineDatabase::open(Dialect dialect)
{
    if (dialect == Dialect::Sqlite)
        return std::make_unique<JetTestDatabase>();
    const char *conninfo = std::getenv("KO_PG_CONNINFO");
    if (!conninfo || !*conninfo)
        throw std::runtime_error("KO_PG_CONNINFO is not set: the PostgreSQL tests need a login "
                                 "allowed to create databases (scripts/test.sh starts one)");
    return std::make_unique<PgJetDatabase>(conninfo);
}

std::vector<std::string> rowsAsShownBy(Dialect dialect, const std::vector<std::string> &rows)
{
    if (dialect == Dialect::Sqlite)
        return rows;
    std::vector<std::string> out;
    for (const auto &row : rows) {
        std::string shown, cell;
        const auto flush = [&] {
            const bool whole = cell.size() > 2 && cell.ends_with(".0")
                               && cell.find_first_not_of("-0123456789") == cell.size() - 2;
            shown += whole ? cell.substr(0, cell.size() - 2) : cell;
            cell.clear();
        };
        for (char c : row) {
            if (c == '|') {
                flush();
                shown += c;
            } else {
                cell += c;
            }
        }
        flush();
        out.push_back(shown);
    }
    return out;
}

} // namespace ko::jet::test
