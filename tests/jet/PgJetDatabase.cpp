#include "tests/jet/PgJetDatabase.h"

#include "jet/PostgresJetFunctions.h"
#include "tests/jet/JetTestDatabase.h"

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace ko::jet::test {

namespace {

constexpr Oid boolOid = 16;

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

std::string quoted(const std::string &name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

/// The cell as the SQLite harness shows it, so that one list of expected rows serves both
/// (yes/no as -1/0; see sameNumbers for floating numbers).
std::string cell(const PGresult *r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return "NULL";
    std::string v = PQgetvalue(r, row, col);
    const Oid type = PQftype(r, col);
    if (type == boolOid)
        return v == "t" ? "-1" : "0";
    return v;
}

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

} // namespace

PgJetDatabase::PgJetDatabase(const std::string &conninfo)
    : m_translator(JetTestDatabase::catalog(), Dialect::Postgres)
{
    static std::atomic<int> counter{0};
    m_name = "ko_jet_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    m_admin = PQconnectdb(conninfo.c_str());
    if (PQstatus(m_admin) != CONNECTION_OK) {
        const std::string error = PQerrorMessage(m_admin);
        PQfinish(m_admin);
        throw std::runtime_error("cannot connect to PostgreSQL: " + error);
    }
    try {
        // letters of every script fold their case as Jet's do
        Result(run(m_admin,
                   "CREATE DATABASE " + quoted(m_name)
                           + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8'"
                             " LC_CTYPE 'C.UTF-8'",
                   false));
        const char *keys[] = {"dbname", "dbname", nullptr};
        const char *values[] = {conninfo.c_str(), m_name.c_str(), nullptr};
        m_db = PQconnectdbParams(keys, values, 1);
        if (PQstatus(m_db) != CONNECTION_OK)
            throw std::runtime_error("cannot connect to the test database: "
                                     + std::string(PQerrorMessage(m_db)));
        exec("SET client_min_messages = warning");
        exec("CREATE EXTENSION IF NOT EXISTS citext");
        for (const auto &t : JetTestDatabase::catalog().tables()) {
            std::string sql = "CREATE TABLE " + quoted(t.name) + " (";
            for (const auto &c : t.columns)
                sql += quoted(c.name) + " " + pgType(c.type) + ", ";
            exec(sql + "PRIMARY KEY (" + quoted(t.key.front()) + "))");
        }
        for (const auto &statement : postgresJetFunctions())
            exec(statement);
    } catch (...) {
        close(); // a constructor that throws gets no destructor
        throw;
    }
}

PgJetDatabase::~PgJetDatabase()
{
    close();
}

void PgJetDatabase::close()
{
    if (m_db)
        PQfinish(m_db);
    m_db = nullptr;
    if (m_admin) {
        PQclear(PQexec(m_admin,
                       ("DROP DATABASE IF EXISTS " + quoted(m_name) + " WITH (FORCE)").c_str()));
        PQfinish(m_admin);
    }
    m_admin = nullptr;
}

PGresult *PgJetDatabase::run(PGconn *conn, const std::string &sql, bool wantRows)
{
    PGresult *r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    if (status == (wantRows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)
        || (!wantRows && status == PGRES_TUPLES_OK))
        return r;
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(error + " in: " + sql);
}

Translation PgJetDatabase::translate(const std::string &jetSql) const
{
    return m_translator.translate(jetSql);
}

void PgJetDatabase::exec(const std::string &sql)
{
    Result(run(m_db, sql, false));
}

std::vector<std::string> PgJetDatabase::rows(const std::string &jetSql)
{
    const Result r(run(m_db, translate(jetSql).sql, true));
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
    const Result r(run(m_db, translate(jetSql).sql, true));
    std::vector<std::string> out;
    for (int col = 0; col < PQnfields(r.get()); ++col)
        out.emplace_back(PQfname(r.get(), col));
    return out;
}

int PgJetDatabase::change(const std::string &jetSql)
{
    const Result r(run(m_db, translate(jetSql).sql, false));
    return std::atoi(PQcmdTuples(r.get()));
}

} // namespace ko::jet::test
