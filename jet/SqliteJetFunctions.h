#pragma once

struct sqlite3;

namespace ko::jet {

/// The collation of text columns: compares without regard to the case of any letter, as Jet
/// does. Registered with the functions; a connection without it can read such columns but
/// not compare, sort or index them.
inline constexpr const char *textCollation = "jet_nocase";

/// Registers the jet_* functions and the text collation translated statements call (rounding half
/// to even, Val, Format, DateAdd/DateDiff/DatePart, conversions, character-based Left/Mid/Right,
/// …). They are deterministic and answer bad input with NULL or an error, never a crash.
void registerJetFunctions(sqlite3 *db);

/// Everything a connection needs before it runs translated statements: the functions, and
/// "…" read as names only (otherwise SQLite turns an unknown quoted name into a string).
void prepareJetConnection(sqlite3 *db);

} // namespace ko::jet
