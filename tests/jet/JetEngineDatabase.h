#pragma once

#include "jet/JetTranslator.h"

#include <memory>
#include <string>
#include <vector>

namespace ko::jet::test {

/// A database of the test tables (JetTestDatabase::catalog()) on one engine, answering
/// translated Jet texts. Cells read as display text: "NULL" for null, yes/no as -1/0, floating
/// numbers with a decimal point, dates as "YYYY-MM-DD HH:MM:SS"; cells separated by '|'.
class JetEngineDatabase
{
public:
    virtual ~JetEngineDatabase() = default;

    virtual Translation translate(const std::string &jetSql) const = 0;
    virtual std::vector<std::string> rows(const std::string &jetSql) = 0;
    virtual std::vector<std::string> columnNames(const std::string &jetSql) = 0;
    /// Translates and runs a statement that returns no rows; the number of rows it changed.
    virtual int change(const std::string &jetSql) = 0;
    /// Runs the engine's own SQL (setting up rows); throws std::runtime_error on failure.
    virtual void exec(const std::string &sql) = 0;

    /// A fresh database on the engine; for PostgreSQL the login KO_PG_CONNINFO names (a
    /// missing KO_PG_CONNINFO throws: those tests fail, they are never skipped).
    static std::unique_ptr<JetEngineDatabase> open(Dialect dialect);
};

} // namespace ko::jet::test
