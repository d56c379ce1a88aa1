#include "client/forms/ListRowsScript.h"

#include "client/data/ClientDataSet.h"
#include "client/session/TmpQueries.h"
#include "shared/Error.h"
#include "shared/schema/SchemaCatalog.h"
#include "shared/sql/SqlLiterals.h"
#include "shared/sql/TableScript.h"

namespace ko::client {

namespace {

/// The rows of a client dataset as the script writer reads them, row by row through a peek:
/// the dataset's current row and its scroll handlers stay untouched.
class HeldRows : public sql::SqlDataSet
{
public:
    HeldRows(ClientDataSet &dataSet, const std::string &table)
        : m_dataSet(dataSet)
    {
        // The table's own columns where the table is known; else what the provider writes.
        const schema::TableDef *def = schema::SchemaCatalog::instance().table(table);
        for (Field *f : dataSet.fields()) {
            if (f->isCalculated())
                continue;
            if (def ? def->column(f->fieldName()) != nullptr : !f->readOnlyColumn())
                m_fields.push_back(f);
        }
    }

    void close() override {}
    void setCommandText(const std::string &) override {}
    void open() override {}
    std::int64_t execute() override { throw Error("A list's rows cannot run a statement"); }
    bool isOpen() const override { return m_dataSet.isOpen(); }
    bool isEmpty() const override { return m_dataSet.loadedVisibleCount() == 0; }
    void first() override { m_row = 1; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row > m_dataSet.loadedVisibleCount(); }
    int fieldCount() const override { return int(m_fields.size()); }
    std::string fieldName(int index) const override
    {
        return m_fields.at(std::size_t(index))->fieldName();
    }
    FieldType fieldType(int index) const override
    {
        return m_fields.at(std::size_t(index))->dataType();
    }
    Value value(int index) const override
    {
        ClientDataSet::Peek peek(m_dataSet, m_row);
        if (!peek.valid())
            throw Error("Row " + std::to_string(m_row) + " cannot be read");
        return m_fields.at(std::size_t(index))->value();
    }

private:
    ClientDataSet &m_dataSet;
    std::vector<Field *> m_fields;
    int m_row = 1;
};

/// Whether the table has rows the list does not hold (narrowed by data rights, a filter or a
/// condition).
bool holdsPartOf(ClientDataSet &dataSet, const std::string &table)
{
    const Value stored = GetSqlValue("select count(*) from " + table);
    return !stored.isNumber() || stored.toInt() != dataSet.loadedVisibleCount();
}

/// Run elsewhere, "delete from <table>" would also remove the rows this list never showed (and
/// its user may not see): only the rows written back are deleted, by their key; a table
/// without a one-column key gets no delete at all.
void narrowDelete(ClientDataSet &dataSet, const std::string &table, std::string &deleteLine)
{
    const schema::TableDef *def = schema::SchemaCatalog::instance().table(table);
    Field *key = def && def->keyKind == schema::KeyKind::Columns && def->key.size() == 1
                         ? dataSet.findField(def->key.front())
                         : nullptr;
    if (!key) {
        deleteLine = "-- " + deleteLine + ": left out, the list holds only some of the rows";
        return;
    }
    std::string keys;
    for (int row = 1; row <= dataSet.loadedVisibleCount(); ++row) {
        ClientDataSet::Peek peek(dataSet, row);
        const Value value = key->value();
        if (value.isNull())
            continue;
        keys += (keys.empty() ? "" : ",")
                + (value.isNumber() ? value.toText() : sql::quoteText(value.toText()));
    }
    deleteLine = "delete from " + table + " where " + key->fieldName() + " in (" + keys + ")";
}

} // namespace

std::vector<std::string> ListRowsScript(ClientDataSet &dataSet, const std::string &table)
{
    std::vector<std::string> lines;
    if (!dataSet.isOpen())
        return lines;
    dataSet.fetchAll();
    HeldRows rows(dataSet, table);
    sql::BuildRowsScript(rows, table, lines);
    if (!lines.empty() && holdsPartOf(dataSet, table))
        narrowDelete(dataSet, table, lines.front());
    return lines;
}

} // namespace ko::client
