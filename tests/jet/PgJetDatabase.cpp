/*
 * Backs the Jet test engine with a throwaway PostgreSQL database. The constructor creates every
 * catalogue table, with column types chosen by pgType, then installs the functions the translator
 * calls. Every query goes through the translator and then through run, which checks libpq's
 * status. rows and cell turn the result into the same '|'-joined strings the SQLite harness gives.
 * Result wraps each PGresult so it is freed on every path, including when an exception is thrown.
 */
#include "tests/jet/PgJetDatabase.h"

#include "jet/PostgresJetFunctions.h"
#include "jet/QuotedName.h"
#include "tests/jet/JetTestDatabase.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace ko::jet::test {

namespace {

// Compared with PQftype in cell to choose how a column's text is rewritten. Values of any other
// type are passed through as the server writes them.
constexpr Oid boolOid = 16, float4Oid = 700, float8Oid = 701;

// Every FieldType not named here becomes integer. Boolean columns are NOT NULL with a false
// default, so an INSERT that leaves a yes/no column out stores false rather than NULL.
std::string pgType(FieldType t)
{
    switch (t) {
    case FieldType::Text:
    case FieldType::Memo:
        return "citext";
    case FieldType::Float:
    case FieldType::Decimal:
        return "double precision";
    case FieldType::Date:
    case FieldType::DateTime:
        return "timestamp(0)";
    case FieldType::Boolean:
        return "boolean NOT NULL DEFAULT false";
    case FieldType::Blob:
        return "bytea";
    default:
        return "integer";
    }
}

/// The cell as the SQLite harness shows it, so that one list of expected rows serves both.
std::string cell(const PGresult *r, int row, int col)
{
    // Reports SQL NULL as the word NULL, the spelling the expected rows use.
    if (PQgetisnull(r, row, col))
        return "NULL";
    std::string v = PQgetvalue(r, row, col);
    const Oid type = PQftype(r, col);
    if (type == boolOid)
        return v == "t" ? "-1" : "0";
    // For example, "20" becomes "20.0", while "1.5", "1e+20", "NaN" and "Infinity" are left as
    // they are.
    if ((type == float8Oid || type == float4Oid) && v.find_first_of(".eEnN") == std::string::npos)
        v += ".0"; // a whole floating number as SQLite writes it
    return v;
}

// Lets unique_ptr free a result with PQclear.
struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

} // namespace

PgJetDatabase::PgJetDatabase()
    : PgJetDatabase(JetTestDatabase::catalog())
{}

// letters of every script fold their case as Jet's do
PgJetDatabase::PgJetDatabase(const schema::SchemaCatalog &catalog)
    : m_database("C.UTF-8")
    , m_translator(catalog, Dialect::Postgres)
{
    // The connection is opened before the try block, so the handler below only runs once m_db is
    // set.
    m_db = m_database.connect();
    try {
        // Keeps notices below warning level, such as the one IF NOT EXISTS raises, out of the test
        // output.
        exec("SET client_min_messages = warning");
        // Must come before the tables, because text columns use the citext type.
        exec("CREATE EXTENSION IF NOT EXISTS citext");
        for (const auto &t : catalog.tables()) {
            // Names go through quotedName, so the server keeps the catalogue's letter case
            // exactly.
            std::string sql = "CREATE TABLE " + quotedName(t.name) + " (";
            for (std::size_t i = 0; i < t.columns.size(); ++i)
                sql += (i ? ", " : "") + quotedName(t.columns[i].name) + " "
                       + pgType(t.columns[i].type);
            if (!t.key.empty()) {
                sql += ", PRIMARY KEY (";
                for (std::size_t i = 0; i < t.key.size(); ++i)
                    sql += (i ? ", " : "") + quotedName(t.key[i]);
                sql += ")";
            }
            exec(sql + ")");
        }
        // Installs the functions that translated SQL calls by name.
        for (const auto &statement : postgresJetFunctions())
            exec(statement);
    } catch (...) {
        PQfinish(m_db); // a constructor that throws gets no destructor
        throw;
    }
}

PgJetDatabase::~PgJetDatabase()
{
    // before the database is dropped
    PQfinish(m_db);
}

// The caller owns the returned result. A result with rows is also accepted when none were asked
// for, so exec can run a query. A command result is refused when rows were asked for.
PGresult *PgJetDatabase::run(const std::string &sql, bool wantRows)
{
    PGresult *r = PQexec(m_db, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    if (status == (wantRows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)
        || (!wantRows && status == PGRES_TUPLES_OK))
        return r;
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    // The result is freed first, and the message includes the SQL that failed.
    throw std::runtime_error(error + " in: " + sql);
}

Translation PgJetDatabase::translate(const std::string &jetSql) const
{
    return m_translator.translate(jetSql);
}

void PgJetDatabase::exec(const std::string &sql)
{
    // The temporary Result frees the result at once.
    Result(run(sql, false));
}

std::vector<std::string> PgJetDatabase::rows(const std::string &jetSql)
{
    // r stays alive for the whole loop, because the values that PQgetvalue returns belong to the
    // result.
    const Result r(run(translate(jetSql).sql, true));
    std::vector<std::string> out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        std::string line;
        for (int col = 0; col < PQnfields(r.get()); ++col)
            line += (col ? "|" : "") + cell(r.get(), row, col);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> PgJetDatabase::columnNames(const std::string &jetSql)
{
    const Result r(run(translate(jetSql).sql, true));
    std::vector<std::string> out;
    for (int col = 0; col < PQnfields(r.get()); ++col)
        out.emplace_back(PQfname(r.get(), col));
    return out;
}

std::string PgJetDatabase::syntaxError(const std::string &sql)
{
    // Prepares an unnamed statement, so the server only checks the SQL and does not execute it.
    const Result r(PQprepare(m_db, "", sql.c_str(), 0, nullptr));
    const char *state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    // 42601: syntax_error; 54001: statement too complex, which a client's text may well be
    if (PQresultStatus(r.get()) == PGRES_COMMAND_OK || !state || std::string(state) != "42601")
        return {};
    return PQresultErrorMessage(r.get());
}

int PgJetDatabase::change(const std::string &jetSql)
{
    const Result r(run(translate(jetSql).sql, false));
    // PQcmdTuples gives the count as text, and an empty string for commands without a count, which
    // atoi turns into 0.
    return std::atoi(PQcmdTuples(r.get()));
}

} // namespace ko::jet::test
