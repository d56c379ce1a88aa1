/*
 * Builds one INSERT statement for a table of the account database and checks each value against
 * the catalog's column definition before keeping its literal. The typed setters all go through
 * column and add, so the column and value lists stay the same length and in the order the calls
 * were made. Any mismatch throws std::runtime_error naming the table and column.
 */
#include "tools/demodata/InsertBuilder.h"

#include "shared/schema/SchemaCatalog.h"
#include "shared/sql/SqlLiterals.h"
#include "tools/demodata/DemoDate.h"

#include <stdexcept>

namespace ko::tools {

InsertBuilder::InsertBuilder(std::string_view table)
    : m_table(schema::SchemaCatalog::instance().table(table))
{
    if (!m_table || m_table->database != schema::DatabaseKind::Account)
        throw std::runtime_error("no account table " + std::string(table));
}

int InsertBuilder::characters(std::string_view utf8)
{
    int count = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). So "é", which is two
    // bytes, counts as one character.
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

const schema::ColumnDef &InsertBuilder::column(std::string_view name) const
{
    const schema::ColumnDef *def = m_table->column(name);
    if (!def)
        fail(name, "no such column");
    // A column may be set only once per statement. Each name is compared with schema::sameName
    // against the columns already added.
    for (const auto &done : m_columns)
        if (schema::sameName(done, name))
            fail(name, "given twice");
    return *def;
}

void InsertBuilder::fail(std::string_view column, std::string_view why) const
{
    // The message reads "table.column: reason", so a failing statement names the exact field.
    throw std::runtime_error(m_table->name + "." + std::string(column) + ": " + std::string(why));
}

void InsertBuilder::add(const schema::ColumnDef &column, std::string literal)
{
    m_columns.push_back(column.name);
    m_values.push_back(std::move(literal));
}

InsertBuilder &InsertBuilder::text(std::string_view name, std::string_view value)
{
    const auto &def = column(name);
    if (def.type != FieldType::Text && def.type != FieldType::Memo)
        fail(name, "not a text column");
    // Only Text columns with a positive size have their width checked. Memo columns, and Text
    // columns of size 0, take any length.
    if (def.type == FieldType::Text && def.size > 0 && characters(value) > def.size)
        fail(name, "text wider than " + std::to_string(def.size) + ": " + std::string(value));
    add(def, sql::quoteText(value));
    return *this;
}

InsertBuilder &InsertBuilder::number(std::string_view name, long long value)
{
    const auto &def = column(name);
    if (!isNumericType(def.type))
        fail(name, "not a number column");
    // The number is written as plain decimal text. Any numeric column type accepts it, with no
    // range check against the column.
    add(def, std::to_string(value));
    return *this;
}

InsertBuilder &InsertBuilder::flag(std::string_view name, bool value)
{
    const auto &def = column(name);
    if (def.type != FieldType::Boolean)
        fail(name, "not a yes/no column");
    add(def, value ? "True" : "False");
    return *this;
}

InsertBuilder &InsertBuilder::date(std::string_view name, const DemoDate &value)
{
    const auto &def = column(name);
    if (!isDateType(def.type))
        fail(name, "not a date column");
    add(def, value.jetLiteral());
    return *this;
}

std::string InsertBuilder::statement() const
{
    std::string cols, values;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // The first pair gets no comma, so two number columns a and b give "insert into T(a,b)
        // values(1,2)".
        cols += (i ? "," : "") + m_columns[i];
        values += (i ? "," : "") + m_values[i];
    }
    return "insert into " + m_table->name + "(" + cols + ") values(" + values + ")";
}

} // namespace ko::tools
