#pragma once

#include <string>
#include <utility>
#include <vector>

struct pg_conn;

namespace ko::test {

/// A throwaway PostgreSQL database for one test, created through the login that KO_PG_CONNINFO
/// names (scripts/test.sh starts a cluster and sets it) and dropped afterwards. Without
/// KO_PG_CONNINFO the constructor throws: the test fails rather than skip.
class PgTestDatabase
{
public:
    /// locale: the database's collation and character classes (LC_COLLATE, LC_CTYPE); the
    /// cluster's own when empty.
    explicit PgTestDatabase(const std::string &locale = {});
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase &) = delete;
    PgTestDatabase &operator=(const PgTestDatabase &) = delete;

    const std::string &name() const { return m_name; }
    /// libpq keyword/value parameters of the throwaway database.
    std::vector<std::pair<std::string, std::string>> params() const;
    /// One parameter of the cluster's login ("host", "port", "user"); empty when not given.
    std::string param(const std::string &keyword) const;
    /// The server as KoServer.ini names it: "host,port".
    std::string serverText() const;

    /// A connection of the caller's own to the throwaway database (PQfinish it); throws when
    /// the database cannot be reached.
    pg_conn *connect() const;
    /// Runs statements on the throwaway database through a connection of its own.
    void exec(const std::string &sql) const;
    /// The first column of the first row of a query, as text ("" for none or null).
    std::string value(const std::string &sql) const;

    /// Runs a statement on the cluster's maintenance database.
    static void execAdmin(const std::string &sql);

private:
    std::vector<std::pair<std::string, std::string>> m_admin;
    std::string m_name;
};

} // namespace ko::test
