#include "server/DeltaApplier.h"

#include "db/QuotedName.h"
#include "protocol/WireConvert.h"
#include "server/ValueCoercion.h"
#include "shared/Error.h"

namespace ko::server {

DeltaApplier::DeltaApplier(db::Database &db, const ColumnRoles &roles, std::string refreshSql)
    : m_db(db)
    , m_roles(roles)
    , m_refreshSql(std::move(refreshSql))
{}

Value DeltaApplier::newValue(const wire::DeltaRow &row, std::size_t column) const
{
    if (column < std::size_t(row.new_values_size())) {
        const wire::Value &v = row.new_values(int(column));
        if (v.kind_case() != wire::Value::kUnchanged)
            return wire::fromWire(v);
    }
    return column < std::size_t(row.old_values_size()) ? wire::fromWire(row.old_values(int(column)))
                                                       : Value();
}

bool DeltaApplier::changed(const wire::DeltaRow &row, std::size_t column) const
{
    if (column >= std::size_t(row.new_values_size()))
        return false;
    const wire::Value &v = row.new_values(int(column));
    return v.kind_case() != wire::Value::kUnchanged && v.kind_case() != wire::Value::kBlobOmitted
           && v.kind_case() != wire::Value::KIND_NOT_SET;
}

wire::ApplyResult DeltaApplier::apply(const wire::Apply &request)
{
    if (!m_roles.table())
        throw Error("Table '" + m_roles.targetTable()
                    + "' cannot be updated: it is not a table of this database");
    m_columns.clear();
    for (const auto &c : request.columns())
        m_columns.push_back({c.name(), m_roles.roleOf(c.name(), c.origin_table())});

    wire::ApplyResult result;
    std::vector<ReadBack> reads;
    db::TransactionGuard transaction(m_db);
    for (int i = 0; i < request.rows_size(); ++i) {
        const wire::DeltaRow &row = request.rows(i);
        if (!applyRow(row, i, result) || row.kind() == wire::CHANGE_DELETE)
            continue;
        if (std::optional<ReadBack> read = readBackOf(row, i))
            reads.push_back(std::move(*read));
    }
    result.set_error_count(result.refused_size());
    const int maxErrors = request.max_errors();
    if (maxErrors >= 0 && result.error_count() > maxErrors) {
        // More failures than allowed: the guard rolls everything back.
        result.set_rolled_back(true);
        return result;
    }
    commitAndReadBack(transaction, reads, result);
    return result;
}

bool DeltaApplier::applyRow(const wire::DeltaRow &row, int index, wire::ApplyResult &result)
{
    const std::string savepoint = "row" + std::to_string(index);
    m_db.engine().savepoint(savepoint);
    try {
        switch (row.kind()) {
        case wire::CHANGE_INSERT:
            insertRow(row);
            break;
        case wire::CHANGE_MODIFY:
            modifyRow(row);
            break;
        case wire::CHANGE_DELETE:
            deleteRow(row);
            break;
        default:
            throw Error("Unknown change kind");
        }
        m_db.engine().releaseSavepoint(savepoint);
    } catch (const std::exception &e) {
        m_db.engine().rollbackToSavepoint(savepoint);
        auto *refused = result.add_refused();
        refused->set_index(index);
        refused->set_error(e.what());
        return false;
    }
    return true;
}

void DeltaApplier::insertRow(const wire::DeltaRow &row)
{
    std::string names, marks;
    std::vector<Value> params;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        if (!c.role.writable)
            continue;
        const Value v = newValue(row, i);
        if (v.isNull())
            continue; // the database's default stands
        params.push_back(coerceForColumn(v, *c.role.def));
        names += (names.empty() ? "" : ",") + db::quotedName(c.role.def->name);
        marks += marks.empty() ? "?" : ",?";
    }
    if (params.empty())
        throw Error("Nothing to insert into " + m_roles.targetTable());
    m_db.execute("insert into " + db::quotedName(m_roles.table()->name) + " (" + names
                         + ") values (" + marks + ")",
                 params, db::SqlForm::Native);
}

std::string DeltaApplier::whereClause(const wire::DeltaRow &row, bool withChanged,
                                      std::vector<Value> &params) const
{
    std::string where;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        if (!c.role.def || c.role.readOnly || isLongType(c.role.def->type))
            continue;
        if (!c.role.key && !(withChanged && changed(row, i)))
            continue;
        const Value old = i < std::size_t(row.old_values_size())
                                  ? wire::fromWire(row.old_values(int(i)))
                                  : Value();
        where += where.empty() ? "" : " and ";
        if (old.isNull()) {
            where += db::quotedName(c.role.def->name) + " is null";
        } else {
            where += db::quotedName(c.role.def->name) + " = ?";
            params.push_back(coerceForColumn(old, *c.role.def));
        }
    }
    if (where.empty())
        throw Error(NoKeyMessage);
    return where;
}

void DeltaApplier::modifyRow(const wire::DeltaRow &row)
{
    std::string sets;
    std::vector<Value> params;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        if (!c.role.writable || !changed(row, i))
            continue;
        params.push_back(coerceForColumn(newValue(row, i), *c.role.def));
        sets += (sets.empty() ? "" : ",") + db::quotedName(c.role.def->name) + " = ?";
    }
    const bool compareChanged = m_roles.provider().whereMode == schema::WhereMode::KeyAndChanged;
    if (m_roles.provider().whereMode == schema::WhereMode::KeyOnly || !m_roles.hasWhereColumns()) {
        bool anyKey = false;
        for (const auto &c : m_columns)
            anyKey = anyKey || c.role.key;
        if (!anyKey)
            throw Error(NoKeyMessage);
    }
    const std::string where = whereClause(row, compareChanged, params);
    if (sets.empty())
        return; // nothing of this table changed: joined columns are never written
    const std::int64_t n = m_db.execute("update " + db::quotedName(m_roles.table()->name) + " set "
                                                + sets + " where " + where,
                                        params, db::SqlForm::Native);
    if (n == 0)
        throw Error(NotFoundMessage);
    if (n > 1)
        throw Error("Update would change " + std::to_string(n) + " records; refused");
}

void DeltaApplier::deleteRow(const wire::DeltaRow &row)
{
    bool anyKey = false;
    for (const auto &c : m_columns)
        anyKey = anyKey || c.role.key;
    if (!anyKey)
        throw Error(NoKeyMessage);
    std::vector<Value> params;
    const std::string where = whereClause(row, false, params);
    const std::int64_t n = m_db.execute("delete from " + db::quotedName(m_roles.table()->name)
                                                + " where " + where,
                                        params, db::SqlForm::Native);
    if (n == 0)
        throw Error(NotFoundMessage);
    if (n > 1)
        throw Error("Delete would remove " + std::to_string(n) + " records; refused");
}

std::optional<DeltaApplier::ReadBack> DeltaApplier::readBackOf(const wire::DeltaRow &row,
                                                               int index) const
{
    const schema::TableDef &table = *m_roles.table();
    if (table.keyKind != schema::KeyKind::Columns || table.key.empty())
        return std::nullopt;
    ReadBack read{index, {}, {}};
    for (const auto &key : table.key) {
        std::size_t i = 0;
        while (i < m_columns.size() && !schema::sameName(m_columns[i].name, key))
            ++i;
        if (i == m_columns.size())
            return std::nullopt; // the key was not delivered: nothing to read the row back by
        const Value v = newValue(row, i);
        if (v.isNull())
            return std::nullopt;
        read.where
                += (read.where.empty() ? "" : " and ") + db::quotedName(m_columns[i].name) + " = ?";
        read.params.push_back(coerceForColumn(v, *m_columns[i].role.def));
    }
    return read;
}

void DeltaApplier::commitAndReadBack(db::TransactionGuard &transaction,
                                     const std::vector<ReadBack> &reads, wire::ApplyResult &result)
{
    // Through the provider's own query, so joined and computed columns are fresh too; read
    // once the rows are kept, so that a query failing here can never undo the apply.
    std::string provided;
    try {
        provided = m_db.translate(m_refreshSql).sql;
    } catch (const std::exception &) {
        // Read from the table itself.
    }
    const std::string table = "select * from " + db::quotedName(m_roles.table()->name) + " where ";
    std::vector<db::EngineQuery> queries;
    for (const ReadBack &read : reads) {
        queries.push_back({provided.empty() ? table + read.where
                                            : "select * from (" + provided + ") as provided where "
                                                      + read.where,
                           read.params});
    }
    std::vector<db::QueryOutcome> outcomes = transaction.commitThenQuery(queries);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        try {
            std::unique_ptr<db::DbCursor> cursor = std::move(outcomes[i].cursor);
            if (!cursor && !provided.empty())
                cursor = m_db.query(table + reads[i].where, reads[i].params, db::SqlForm::Native);
            if (cursor)
                addApplied(reads[i].index, *cursor, result);
        } catch (const std::exception &) {
            // The row is kept; the client keeps the values it sent.
        }
    }
}

void DeltaApplier::addApplied(int index, db::DbCursor &cursor, wire::ApplyResult &result) const
{
    std::vector<db::Row> rows;
    cursor.fetch(2, rows);
    if (rows.size() != 1)
        return;
    const std::vector<db::ColumnInfo> &columns = cursor.columns();
    auto *applied = result.add_applied();
    applied->set_index(index);
    for (const Column &c : m_columns) {
        std::size_t j = 0;
        while (j < columns.size() && !schema::sameName(columns[j].name, c.name))
            ++j;
        auto *out = applied->mutable_values()->add_values();
        if (j == columns.size())
            out->set_unchanged(true);
        else if (rows[0][j].isBytes())
            out->set_blob_omitted(true);
        else
            wire::toWire(rows[0][j], out);
    }
}

} // namespace ko::server
