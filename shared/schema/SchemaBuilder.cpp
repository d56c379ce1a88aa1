/*
 * Builds the schema catalog from compact text. table() and provider() each append a new
 * definition, and the calls chained after them change whichever table or provider was appended
 * last. Column lists are strings of definitions separated by semicolons. Each definition is read
 * as a name, a type word, an optional width for text columns, and the rest as caption. Mistakes
 * throw at once: an unknown type word, a format, key or index naming a missing column, or a
 * chained call made before any table or provider exists.
 */
#include "shared/schema/SchemaBuilder.h"

#include <stdexcept>

namespace ko::schema {

namespace {

// Strips only spaces, newlines and tabs; other whitespace, such as a carriage return, stays.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Trims, splits at the first single space, and leaves the remainder in s, or empty when no space
// is left. Given "text 50 名称" it returns "text" and leaves "50 名称".
std::string_view nextWord(std::string_view &s)
{
    s = trim(s);
    const auto end = s.find(' ');
    const std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view() : s.substr(end + 1);
    return word;
}

// Type words must match exactly, in lower case; any other word throws std::invalid_argument naming
// it.
FieldType typeFromWord(std::string_view w)
{
    static const std::pair<std::string_view, FieldType> types[] = {
            {"int", FieldType::Integer},
            {"smallint", FieldType::SmallInt},
            {"float", FieldType::Float},
            {"decimal", FieldType::Decimal},
            {"bool", FieldType::Boolean},
            {"date", FieldType::Date},
            {"datetime", FieldType::DateTime},
            {"text", FieldType::Text},
            {"memo", FieldType::Memo},
            {"blob", FieldType::Blob},
            {"autonumber", FieldType::AutoNumber},
    };
    for (const auto &[name, type] : types)
        if (name == w)
            return type;
    throw std::invalid_argument("unknown column type in schema: " + std::string(w));
}

// Calls f for each semicolon-separated piece, trimmed. Empty pieces, such as the one after a
// trailing semicolon, are skipped.
template<typename F>
void forEachDefinition(std::string_view definitions, F &&f)
{
    while (!definitions.empty()) {
        const auto end = definitions.find(';');
        const std::string_view one = trim(definitions.substr(0, end));
        if (!one.empty())
            f(one);
        if (end == std::string_view::npos)
            break;
        definitions.remove_prefix(end + 1);
    }
}

} // namespace

// "MC text 50 名称" gives name MC, type Text, size 50 and caption 名称. "QC text" gives size 20 and no
// caption. "ID int 编号" gives size 0 and caption 编号. Only text columns read a width, and a word
// that is not all digits stays part of the caption.
ColumnDef SchemaBuilder::parseColumn(std::string_view definition)
{
    ColumnDef c;
    c.name = std::string(nextWord(definition));
    c.type = typeFromWord(nextWord(definition));
    std::string_view rest = trim(definition);
    if (c.type == FieldType::Text) {
        std::string_view probe = rest;
        const std::string_view width = nextWord(probe);
        if (!width.empty() && width.find_first_not_of("0123456789") == std::string_view::npos) {
            c.size = std::stoi(std::string(width));
            rest = trim(probe);
        } else {
            c.size = 20;
        }
    }
    c.caption = std::string(rest);
    return c;
}

TableDef &SchemaBuilder::currentTable()
{
    if (m_catalog.m_tables.empty())
        throw std::logic_error("schema: no table defined yet");
    return m_catalog.m_tables.back();
}

ProviderDef &SchemaBuilder::currentProvider()
{
    if (m_catalog.m_providers.empty())
        throw std::logic_error("schema: no provider defined yet");
    return m_catalog.m_providers.back();
}

// Nothing checks for a table of the same name already in the catalog; each call appends a new
// TableDef.
SchemaBuilder &SchemaBuilder::table(std::string name, DatabaseKind database)
{
    TableDef t;
    t.name = std::move(name);
    t.database = database;
    m_catalog.m_tables.push_back(std::move(t));
    return *this;
}

SchemaBuilder &SchemaBuilder::cols(std::string_view definitions)
{
    TableDef &t = currentTable();
    forEachDefinition(definitions,
                      [&](std::string_view one) { t.columns.push_back(parseColumn(one)); });
    return *this;
}

// Only the first column whose name matches, ignoring ASCII case, takes the format. The column must
// have come from an earlier cols call.
SchemaBuilder &SchemaBuilder::format(std::string_view column, std::string displayFormat)
{
    for (auto &c : currentTable().columns)
        if (sameName(c.name, column)) {
            c.displayFormat = std::move(displayFormat);
            return *this;
        }
    throw std::logic_error("schema: format for unknown column " + std::string(column));
}

// Replaces any previous key and resets keyKind to Columns, so a later key call undoes keyAll or
// noKey. Each column must already exist in the table.
SchemaBuilder &SchemaBuilder::key(std::initializer_list<std::string_view> columns)
{
    TableDef &t = currentTable();
    t.keyKind = KeyKind::Columns;
    t.key.clear();
    for (auto c : columns) {
        if (!t.column(c))
            throw std::logic_error("schema: key column " + std::string(c) + " not in " + t.name);
        t.key.emplace_back(c);
    }
    return *this;
}

SchemaBuilder &SchemaBuilder::keyAll()
{
    currentTable().keyKind = KeyKind::AllColumns;
    currentTable().key.clear();
    return *this;
}

SchemaBuilder &SchemaBuilder::noKey()
{
    currentTable().keyKind = KeyKind::None;
    currentTable().key.clear();
    return *this;
}

// Each call adds one more index rather than replacing the existing ones, so
// .index({"A"}).index({"B"}) gives two single-column indexes.
SchemaBuilder &SchemaBuilder::index(std::initializer_list<std::string_view> columns)
{
    TableDef &t = currentTable();
    std::vector<std::string> index;
    for (auto c : columns) {
        if (!t.column(c))
            throw std::logic_error("schema: index column " + std::string(c) + " not in " + t.name);
        index.emplace_back(c);
    }
    t.indexes.push_back(std::move(index));
    return *this;
}

// Lines are joined with "\n" and nothing follows the last one, e.g. {"select *", "from Rs_DD "}
// becomes "select *\nfrom Rs_DD ". The table name is stored as given; nothing checks it against
// the declared tables.
SchemaBuilder &SchemaBuilder::provider(std::string name, std::string table,
                                       std::initializer_list<std::string_view> sqlLines,
                                       DatabaseKind database)
{
    ProviderDef p;
    p.name = std::move(name);
    p.table = std::move(table);
    p.database = database;
    for (auto line : sqlLines) {
        if (!p.sql.empty())
            p.sql += '\n';
        p.sql += line;
    }
    m_catalog.m_providers.push_back(std::move(p));
    return *this;
}

// Parsed like cols, but kept on the provider, so read-only columns never enter any table's column
// list.
SchemaBuilder &SchemaBuilder::readOnly(std::string_view definitions)
{
    ProviderDef &p = currentProvider();
    forEachDefinition(definitions,
                      [&](std::string_view one) { p.readOnly.push_back(parseColumn(one)); });
    return *this;
}

SchemaBuilder &SchemaBuilder::readOnlyFormat(std::string_view column, std::string displayFormat)
{
    for (auto &c : currentProvider().readOnly)
        if (sameName(c.name, column)) {
            c.displayFormat = std::move(displayFormat);
            return *this;
        }
    throw std::logic_error("schema: format for unknown read-only column " + std::string(column));
}

SchemaBuilder &SchemaBuilder::where(WhereMode mode)
{
    currentProvider().whereMode = mode;
    return *this;
}

// Generic providers get no table and no SQL; database picks the connection their queries run on.
SchemaBuilder &SchemaBuilder::generic(std::string name, DatabaseKind database)
{
    ProviderDef p;
    p.name = std::move(name);
    p.database = database;
    p.generic = true;
    m_catalog.m_providers.push_back(std::move(p));
    return *this;
}

// Reports are generic too, but they carry the query "select * from " and belong to DatasBb rather
// than Datas.
SchemaBuilder &SchemaBuilder::report(std::string name)
{
    ProviderDef p;
    p.name = std::move(name);
    p.sql = "select * from ";
    p.module = ModuleKind::DatasBb;
    p.generic = true;
    m_catalog.m_providers.push_back(std::move(p));
    return *this;
}

} // namespace ko::schema
