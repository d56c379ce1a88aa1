#pragma once

#include <cstddef>
#include <cstdint>

namespace ko::jet::test {

class PgJetDatabase;

/// Feeds one arbitrary text to the translator for both engines; when it translates, prepares
/// the SQLite result on an in-memory database with the test tables (and the PostgreSQL one on
/// a test database when KO_PG_CONNINFO names a server). Aborts (crashes) only on a real fault: a
/// foreign exception, or SQL the engine cannot parse at all. Used by the fuzzer and the corpus
/// test.
int runJetFuzzInput(const std::uint8_t *data, std::size_t size);

/// The PostgreSQL half of the above on the given database; false (after printing why) when
/// the translated text is no valid PostgreSQL syntax.
bool postgresAcceptsFuzzInput(PgJetDatabase &db, const std::uint8_t *data, std::size_t size);

} // namespace ko::jet::test
