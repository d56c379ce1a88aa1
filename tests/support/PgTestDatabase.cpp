/*
 * Gives each test its own PostgreSQL database inside the cluster named by KO_PG_CONNINFO. The
 * constructor creates a uniquely named UTF8 database, and the destructor drops it. The helpers
 * each open a fresh connection using the admin parameters with dbname replaced, run one statement
 * and close it again. serverText and param report the host and port from those admin parameters.
 */
#include "tests/support/PgTestDatabase.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace ko::test {

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Parses the connection string into keyword and value pairs and keeps only options with non-empty
// values. It throws when the variable is unset, empty or unparseable.
Params adminParams()
{
    const char *conninfo = std::getenv("KO_PG_CONNINFO");
    if (!conninfo || !*conninfo)
        throw std::runtime_error("KO_PG_CONNINFO is not set: this test needs the PostgreSQL "
                                 "cluster that scripts/test.sh starts (scripts/pg-cluster.sh)");
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo, &error);
    if (!options) {
        const std::string message = error ? error : "out of memory";
        PQfreemem(error);
        throw std::runtime_error("KO_PG_CONNINFO cannot be read: " + message);
    }
    Params out;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val && *o->val)
            out.emplace_back(o->keyword, o->val);
    PQconninfoFree(options);
    return out;
}

struct ConnectionFree
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

std::unique_ptr<PGconn, ConnectionFree> connect(const Params &params)
{
    // libpq expects parallel keyword and value arrays, each ended by a null pointer.
    std::vector<const char *> keys, values;
    for (const auto &[k, v] : params) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The unique_ptr ends the connection even when the status check below throws.
    std::unique_ptr<PGconn, ConnectionFree> c(PQconnectdbParams(keys.data(), values.data(), 0));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to the test cluster: ")
                                 + PQerrorMessage(c.get()));
    return c;
}

// Returns the first column of the first row, or an empty string when there is none. Any status
// other than command or tuples OK throws with the server's message, which is copied before the
// result is cleared.
std::string run(const Params &params, const std::string &sql)
{
    auto c = connect(params);
    PGresult *r = PQexec(c.get(), sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    std::string value;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
        value = PQgetvalue(r, 0, 0);
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("\"" + sql + "\" failed: " + error);
    return value;
}

Params withDatabase(Params params, const std::string &name)
{
    // Removes every dbname entry, then appends the new one, so exactly one remains.
    for (auto it = params.begin(); it != params.end();)
        it = it->first == "dbname" ? params.erase(it) : std::next(it);
    params.emplace_back("dbname", name);
    return params;
}

} // namespace

PgTestDatabase::PgTestDatabase(const std::string &locale)
    : m_admin(adminParams())
{
    // The process id, a counter shared across instances and a random number up to 99999 keep names
    // apart across parallel processes and repeated instances, for example "ko_test_4242_1_5731".
    static std::atomic<int> counter{0};
    std::random_device device;
    m_name = "ko_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_"
             + std::to_string(device() % 100000);
    // template0 lets the new database take its own encoding and collation.
    std::string sql = "CREATE DATABASE " + m_name + " ENCODING 'UTF8' TEMPLATE template0";
    if (!locale.empty())
        sql += " LC_COLLATE '" + locale + "' LC_CTYPE '" + locale + "'";
    run(m_admin, sql);
}

PgTestDatabase::~PgTestDatabase()
{
    try {
        // FORCE: a server the test started may still hold a connection for a moment.
        run(m_admin, "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (const std::exception &) {
        // The cluster goes at the end of the run with everything in it.
    }
}

Params PgTestDatabase::params() const
{
    return withDatabase(m_admin, m_name);
}

std::string PgTestDatabase::param(const std::string &keyword) const
{
    for (const auto &[k, v] : m_admin)
        if (k == keyword)
            return v;
    return {};
}

std::string PgTestDatabase::serverText() const
{
    const std::string host = param("host").empty() ? "127.0.0.1" : param("host");
    return param("port").empty() ? host : host + "," + param("port");
}

pg_conn *PgTestDatabase::connect() const
{
    // release hands the connection to the caller, who must end it with PQfinish.
    return ko::test::connect(params()).release();
}

void PgTestDatabase::exec(const std::string &sql) const
{
    run(params(), sql);
}

std::string PgTestDatabase::value(const std::string &sql) const
{
    return run(params(), sql);
}

void PgTestDatabase::execAdmin(const std::string &sql)
{
    // Reads KO_PG_CONNINFO again and runs against the admin database, not the test database.
    run(adminParams(), sql);
}

} // namespace ko::test
