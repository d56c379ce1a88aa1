#pragma once

#include "jet/JetTranslator.h"
#include "shared/schema/SchemaCatalog.h"
#include "tests/jet/JetEngineDatabase.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace ko::jet::test {

/// A small catalogue shaped like the system's own tables (customers, regions, levels,
/// contacts) and an in-memory SQLite database holding them, stored the way the server stores
/// data: yes/no as -1/0, dates as 'YYYY-MM-DD HH:MM:SS' text, text columns with the given
/// collation (NOCASE as in files made before jet::textCollation, or that one).
class JetTestDatabase : public JetEngineDatabase
{
public:
    explicit JetTestDatabase(const std::string &textCollation = "NOCASE");
    ~JetTestDatabase() override;
    JetTestDatabase(const JetTestDatabase &) = delete;
    JetTestDatabase &operator=(const JetTestDatabase &) = delete;

    static const schema::SchemaCatalog &catalog();

    sqlite3 *db() const { return m_db; }
    /// Runs SQLite SQL directly (setting up rows); throws std::runtime_error on failure.
    void exec(const std::string &sql) override;
    /// Translates the Jet text, runs it and returns the rows, each cell as display text
    /// ("NULL" for null), cells separated by '|'.
    std::vector<std::string> rows(const std::string &jetSql) override;
    /// The result column names of the translated statement.
    std::vector<std::string> columnNames(const std::string &jetSql) override;
    /// Translates and runs a statement that returns no rows; the number of rows it changed.
    int change(const std::string &jetSql) override;
    Translation translate(const std::string &jetSql) const override;

private:
    sqlite3_stmt *prepare(const std::string &sql);

    sqlite3 *m_db = nullptr;
    JetTranslator m_translator;
};

} // namespace ko::jet::test
