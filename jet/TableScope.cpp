/*
 * Resolves table and column names in a translated query against the schema catalog and derived
 * tables, one scope per query level. addTable and addDerived record sources in order, and every
 * name match ignores case. lookup, and through it columnType, knowsColumn and columnSpelling,
 * walks out through enclosing scopes, as does qualifierSpelling. sourceOf, keyOf, isKnownTable and
 * expandStar see only this scope.
 */
#include "jet/TableScope.h"

#include "jet/JetTokenizer.h"

namespace ko::jet {

TableScope::TableScope(const schema::SchemaCatalog &schema, const TableScope *outer)
    : m_schema(schema)
    , m_outer(outer)
{}

void TableScope::addTable(std::string_view name, std::string_view alias)
{
    Source s;
    // The alias defaults to the table name, so an unaliased table is found under its own name.
    s.alias = std::string(alias.empty() ? name : alias);
    s.spelling = s.alias;
    if (const schema::TableDef *t = m_schema.table(name)) {
        s.known = true;
        s.table = true;
        // Without an alias, the catalog's spelling of the table replaces the spelling as written;
        // an alias keeps its own spelling.
        if (alias.empty())
            s.spelling = t->name;
        for (const auto &c : t->columns)
            s.columns.push_back({c.name, c.type});
        s.key = t->key;
    }
    m_sources.push_back(std::move(s));
}

void TableScope::addDerived(std::string_view alias, std::vector<OutputColumn> columns)
{
    Source s;
    s.alias = std::string(alias);
    s.spelling = s.alias;
    s.columns = std::move(columns);
    // A derived table with no columns counts as unknown, so sourceOf and expandStar give up on it.
    s.known = !s.columns.empty();
    m_sources.push_back(std::move(s));
}

const TableScope::Source *TableScope::find(std::string_view alias) const
{
    for (const auto &s : m_sources)
        if (equalsIgnoreCase(s.alias, alias))
            return &s;
    return nullptr;
}

const OutputColumn *TableScope::lookup(std::string_view qualifier, std::string_view column) const
{
    for (const TableScope *scope = this; scope; scope = scope->m_outer) {
        for (const auto &s : scope->m_sources) {
            if (!qualifier.empty() && !equalsIgnoreCase(s.alias, qualifier))
                continue;
            for (const auto &c : s.columns)
                if (equalsIgnoreCase(c.name, column))
                    return &c;
        }
        // A qualifier that names a source in this scope ends the search, so an outer source with
        // the same alias cannot supply the column.
        if (!qualifier.empty() && scope->find(qualifier))
            return nullptr; // the alias is here, the column is not
    }
    return nullptr;
}

FieldType TableScope::columnType(std::string_view qualifier, std::string_view column) const
{
    const OutputColumn *c = lookup(qualifier, column);
    return c ? c->type : FieldType::Unknown;
}

bool TableScope::knowsColumn(std::string_view qualifier, std::string_view column) const
{
    return lookup(qualifier, column) != nullptr;
}

std::string TableScope::sourceOf(std::string_view qualifier, std::string_view column) const
{
    if (!qualifier.empty()) {
        const Source *s = find(qualifier);
        return s ? s->alias : std::string();
    }
    for (const auto &s : m_sources) {
        // An unknown source reached before the column is found might hold it, so the answer is
        // empty rather than a guess at a later source.
        if (!s.known)
            return {};
        for (const auto &c : s.columns)
            if (equalsIgnoreCase(c.name, column))
                return s.alias;
    }
    return {};
}

std::string TableScope::qualifierSpelling(std::string_view qualifier) const
{
    for (const TableScope *scope = this; scope; scope = scope->m_outer)
        if (const Source *s = scope->find(qualifier))
            return s->spelling;
    // An unknown qualifier comes back as written.
    return std::string(qualifier);
}

std::string TableScope::columnSpelling(std::string_view qualifier, std::string_view column) const
{
    const OutputColumn *c = lookup(qualifier, column);
    return c ? c->name : std::string(column);
}

std::vector<std::string> TableScope::keyOf(std::string_view alias) const
{
    const Source *s = find(alias);
    return s ? s->key : std::vector<std::string>();
}

bool TableScope::isKnownTable(std::string_view alias) const
{
    const Source *s = find(alias);
    return s && s->table;
}

bool TableScope::expandStar(std::string_view qualifier,
                            std::vector<std::pair<std::string, OutputColumn>> &out) const
{
    bool found = false;
    for (const auto &s : m_sources) {
        if (!qualifier.empty() && !equalsIgnoreCase(s.alias, qualifier))
            continue;
        // An unknown matching source makes the whole expansion fail, although columns already
        // appended stay in out.
        if (!s.known)
            return false;
        found = true;
        for (const auto &c : s.columns)
            out.emplace_back(s.spelling, c);
    }
    return found;
}

} // namespace ko::jet
