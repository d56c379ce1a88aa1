#include "tests/jet/JetFuzzEntry.h"

#include "shared/Error.h"
#include "tests/jet/JetTestDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ko::jet::test {

int runJetFuzzInput(const std::uint8_t *data, std::size_t size)
{
    static JetTestDatabase database;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Translation t;
    try {
        t = database.translate(std::string(text));
    } catch (const SqlError &) {
        return 0; // refused with a message: fine
    }
    sqlite3_stmt *stmt = nullptr;
    const int rc
            = sqlite3_prepare_v2(database.db(), t.sql.c_str(), int(t.sql.size()), &stmt, nullptr);
    const std::string error = rc == SQLITE_OK ? "" : sqlite3_errmsg(database.db());
    sqlite3_finalize(stmt);
    // Unknown names and misuse of aggregates are the client's fault; a syntax error in what we
    // wrote is ours.
    if (error.find("syntax error") != std::string::npos
        || error.find("unrecognized token") != std::string::npos
        || error.find("incomplete input") != std::string::npos) {
        std::fprintf(stderr, "translated SQL does not parse: %s\n%s\n", error.c_str(),
                     t.sql.c_str());
        std::abort();
    }
    return 0;
}

} // namespace ko::jet::test
