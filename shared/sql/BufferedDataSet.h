#pragma once

#include "shared/sql/SqlDataSet.h"

#include <string>
#include <vector>

namespace ko::sql {

/// A dataset that holds its whole result in memory: the walk over the rows, shared by the
/// server's query and the client's dataset, which only say how to open and execute a text.
class BufferedDataSet : public SqlDataSet
{
public:
    struct Field
    {
        std::string name;
        FieldType type = FieldType::Unknown;
    };
    using Row = std::vector<Value>;

    void close() override;
    void setCommandText(const std::string &text) override { m_text = text; }

    bool isOpen() const override { return m_open; }
    bool isEmpty() const override { return m_rows.empty(); }
    void first() override { m_row = 0; }
    void next() override;
    bool eof() const override { return m_row >= m_rows.size(); }

    int fieldCount() const override { return int(m_fields.size()); }
    std::string fieldName(int index) const override { return field(index).name; }
    FieldType fieldType(int index) const override { return field(index).type; }
    Value value(int index) const override;

protected:
    const std::string &commandText() const { return m_text; }
    /// Makes the dataset open on this result, at its first row.
    void setResult(std::vector<Field> fields, std::vector<Row> rows);

private:
    const Field &field(int index) const;

    std::string m_text;
    bool m_open = false;
    std::vector<Field> m_fields;
    std::vector<Row> m_rows;
    std::size_t m_row = 0;
};

} // namespace ko::sql
