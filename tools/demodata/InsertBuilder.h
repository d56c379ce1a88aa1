#pragma once

#include "shared/schema/Schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace ko::tools {

class DemoDate;

/// One "insert into T(cols) values(...)" statement in the clients' dialect. Every value is
/// checked against the table's definition, so data that the server would refuse (an unknown
/// column, a text wider than its column, a number in a text column) stops the generator.
class InsertBuilder
{
public:
    /// Throws std::runtime_error when the account database has no such table.
    explicit InsertBuilder(std::string_view table);

    InsertBuilder &text(std::string_view column, std::string_view value);
    InsertBuilder &number(std::string_view column, long long value);
    InsertBuilder &flag(std::string_view column, bool value);
    InsertBuilder &date(std::string_view column, const DemoDate &value);

    std::string statement() const;

    /// Characters of a UTF-8 text, as column widths count them.
    static int characters(std::string_view utf8);

private:
    const schema::ColumnDef &column(std::string_view name) const;
    void add(const schema::ColumnDef &column, std::string literal);
    [[noreturn]] void fail(std::string_view column, std::string_view why) const;

    const schema::TableDef *m_table;
    std::vector<std::string> m_columns;
    std::vector<std::string> m_values;
};

} // namespace ko::tools
