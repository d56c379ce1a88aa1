#include "shared/sql/TableScript.h"

#include "shared/Error.h"
#include "shared/sql/SqlLiterals.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace ko::sql {

namespace {

/// A quoted text that stays on one line: line breaks become chr(13) and chr(10) joined with &.
/// Blanks around the text are kept: a restore gives back the text as it was stored.
std::string textLiteral(std::string_view text)
{
    if (text.find_first_of("\r\n") == std::string_view::npos)
        return quoteText(text);
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        if (i > start) {
            if (!out.empty())
                out += " & ";
            out += quoteText(text.substr(start, i - start));
        }
        if (i < text.size()) {
            if (!out.empty())
                out += " & ";
            out += text[i] == '\r' ? "chr(13)" : "chr(10)";
        }
        start = i + 1;
    }
    return out;
}

/// The shortest text that reads back as the same double.
std::string floatLiteral(double d)
{
    if (!std::isfinite(d))
        return "Null"; // SQL has no literal for infinities
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : "Null";
}

bool isQuotedType(FieldType t)
{
    return isTextType(t) || isDateType(t);
}

/// The SQL literal of one value of a column.
std::string literalOf(const Value &v, FieldType type)
{
    if (v.isNull() || v.isBytes() || v.isPendingBlob())
        return "Null";
    // A text in a number column is still quoted: written bare it would become SQL.
    if (isQuotedType(type) || v.isText() || v.isDateTime())
        return textLiteral(v.toText());
    if (v.isDouble())
        return floatLiteral(v.toDouble());
    return v.toText();
}

std::string insertHead(const SqlDataSet &dataSet, const std::string &table)
{
    std::string head = "insert into " + table + "(";
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        if (i > 0)
            head += ",";
        head += dataSet.fieldName(i);
    }
    return head + ") ";
}

/// Appends the current row's value list, "Values(…)". When a value cannot be read, the list
/// stops before it (no closing parenthesis): the broken line shows in the script where the
/// row could not be read.
void appendValues(const SqlDataSet &dataSet, std::string &out)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const FieldType type = dataSet.fieldType(i);
        std::string literal;
        if (type == FieldType::Blob) {
            literal = i == 0 ? "Null" : "null";
        } else {
            try {
                literal = literalOf(dataSet.value(i), type);
            } catch (const std::exception &) {
                return;
            }
        }
        out += (i == 0 ? "Values(" : ",") + literal;
    }
    out += ")";
}

bool openTable(SqlDataSet &dataSet, const std::string &table)
{
    try {
        dataSet.close();
        dataSet.setCommandText("select * from " + table);
        dataSet.open();
    } catch (const std::exception &e) {
        // Left out silently, the table would be missing from a script believed whole.
        throw Error("Table " + table + " cannot be read: " + e.what());
    }
    return dataSet.isOpen() && !dataSet.isEmpty();
}

} // namespace

bool isScriptSkippedTable(const std::string &table)
{
    return table.find("MSys") != std::string::npos || table.find("vi_") != std::string::npos
           || table == "QY3" || table == "QY1";
}

void BuildTableScript(SqlDataSet &dataSet, const std::string &table,
                      std::vector<std::string> &lines)
{
    if (isScriptSkippedTable(table) || !openTable(dataSet, table))
        return;
    BuildRowsScript(dataSet, table, lines);
}

void BuildRowsScript(SqlDataSet &rows, const std::string &table, std::vector<std::string> &lines)
{
    if (!rows.isOpen() || rows.isEmpty())
        return;
    lines.push_back("delete from " + table);
    const std::string head = insertHead(rows, table);
    for (rows.first(); !rows.eof(); rows.next()) {
        std::string line = head;
        appendValues(rows, line);
        lines.push_back(std::move(line));
    }
}

} // namespace ko::sql
