/*
 * Turns one Jet query text into a Translation: the text is size-checked, parsed into a statement
 * tree, then rewritten by a JetRewriter against the schema and a dialect object chosen by the
 * stored Dialect. Both dialect objects are function-local statics, built on first use and then
 * shared by every later call.
 */
#include "jet/JetTranslator.h"

#include "jet/JetParser.h"
#include "jet/JetRewriter.h"
#include "jet/PostgresDialect.h"
#include "jet/SqliteDialect.h"
#include "shared/Error.h"

#include <algorithm>

namespace ko::jet {

namespace {

// Longer texts are no query a client writes; the limit keeps every input cheap to refuse.
constexpr std::size_t maxInput = 1 << 20;

} // namespace

JetTranslator::JetTranslator(const schema::SchemaCatalog &schema, Dialect dialect)
    : m_schema(schema)
    , m_dialect(dialect)
{}

Translation JetTranslator::translate(std::string_view jetSql) const
{
    if (jetSql.size() > maxInput)
        throw SqlError("The query text is too long");
    const ast::Statement st = JetParser(jetSql).parseStatement();
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    const SqlDialect &dialect
            = m_dialect == Dialect::Postgres ? static_cast<const SqlDialect &>(postgres) : sqlite;
    // The third argument grows with the input and never falls below 1 << 20; a 100,000-byte text
    // gives 6,400,000.
    JetRewriter rewriter(m_schema, dialect, std::max<std::size_t>(1 << 20, jetSql.size() * 64));
    Translation t;
    t.sql = rewriter.statement(st);
    t.returnsRows = st.kind == ast::Statement::Kind::Select;
    t.firstTable = rewriter.firstTable(st);
    return t;
}

} // namespace ko::jet
