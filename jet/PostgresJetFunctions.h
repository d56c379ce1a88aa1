#pragma once

#include <string>
#include <vector>

namespace ko::jet {

/// The statements that create, in the database's own schema, the functions and aggregates that
/// statements translated for PostgreSQL call (jet_cint, jet_round, jet_val, jet_instr,
/// jet_dateadd/datediff/datepart, jet_like, jet_format, jet_first/last …). Plain SQL and
/// PL/pgSQL, no superuser rights; each may run again (CREATE OR REPLACE). Run them after the
/// tables, in this order, on a database where `CREATE EXTENSION citext` has run.
std::vector<std::string> postgresJetFunctions();

} // namespace ko::jet
