#pragma once

#include "shared/schema/SchemaCatalog.h"

#include <string>
#include <string_view>

namespace ko::jet {

/// The engine a translated statement is meant for.
enum class Dialect { Sqlite, Postgres };

/// What a translated statement is and does.
struct Translation
{
    std::string sql;          ///< the statement in the target dialect
    bool returnsRows = false; ///< a SELECT (or a UNION of them), as opposed to a statement
    std::string firstTable;   ///< the first table the text names (FROM, INTO, UPDATE, DELETE FROM)
};

/// Rewrites query texts of the Jet dialect that clients send into the engine's dialect.
/// Works on tokens: nothing inside a string literal is ever rewritten. Knows the schema, since
/// yes/no comparisons, `+` on text and date literals depend on column types.
class JetTranslator
{
public:
    explicit JetTranslator(const schema::SchemaCatalog &schema, Dialect dialect = Dialect::Sqlite);

    /// Throws ko::SqlError with a clear text for what it cannot translate.
    Translation translate(std::string_view jetSql) const;

private:
    const schema::SchemaCatalog &m_schema;
    Dialect m_dialect;
};

} // namespace ko::jet
