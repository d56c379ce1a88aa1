/*
 * Applies a client's delta rows to the provider's target table. `apply` first rebuilds
 * `m_columns`, whose positions match the value positions in every row, and every statement builder
 * depends on it. A request with one row first tries a single round trip through `runSingleRow`.
 * Otherwise each row runs in its own savepoint inside one transaction, using SQL from
 * `statementFor`, with a WHERE built from the old values. After the error-limit check,
 * `commitThenQuery` commits and runs the read-back queries. `readBackQueries` sets
 * `m_readThroughProvider`, which `takeReadBacks` reads later, so the two must run in that order.
 */
#include "server/DeltaApplier.h"

#include "jet/QuotedName.h"
#include "protocol/WireConvert.h"
#include "server/ValueCoercion.h"
#include "shared/Error.h"

namespace ko::server {

DeltaApplier::DeltaApplier(db::Database &db, const ColumnRoles &roles, std::string refreshSql)
    : m_db(db)
    , m_roles(roles)
    , m_refreshSql(std::move(refreshSql))
{}

// A new value marked unchanged, or absent past the end of `new_values`, falls back to the old
// value. With neither, the result is a default `Value`.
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

// Only an explicit new value counts. Unchanged, blob-omitted and unset values are neither written
// nor compared as changed.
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
    // Rebuilt on every call from the request's column list, so index i here is index i of each
    // row's values.
    m_columns.clear();
    for (const auto &c : request.columns())
        m_columns.push_back({c.name(), m_roles.roleOf(c.name(), c.origin_table())});
    // `applySingleRow` returns nothing when it cannot handle the row itself. The general path
    // below then applies it and refuses it in the usual way.
    if (request.rows_size() == 1) {
        if (std::optional<wire::ApplyResult> alone = applySingleRow(request))
            return std::move(*alone);
    }

    wire::ApplyResult result;
    std::vector<ReadBack> reads;
    db::TransactionGuard transaction(m_db);
    for (int i = 0; i < request.rows_size(); ++i) {
        const wire::DeltaRow &row = request.rows(i);
        // Refused rows and deletes are not read back: there is no row left to read.
        if (!applyRow(row, i, result) || row.kind() == wire::CHANGE_DELETE)
            continue;
        if (std::optional<ReadBack> read = readBackOf(row, i))
            reads.push_back(std::move(*read));
    }
    // With `max_errors` 0, one refused row gives 1 > 0, so the request is rolled back. A negative
    // limit never rolls back.
    if (tooManyErrors(request, result))
        return result; // the guard rolls everything back
    // The read-back queries are built before the commit but run only after it, so a failing read
    // cannot undo the rows.
    std::vector<db::EngineQuery> queries = readBackQueries(reads);
    std::vector<db::QueryOutcome> outcomes = transaction.commitThenQuery(queries);
    takeReadBacks(reads, outcomes, result);
    return result;
}

std::optional<wire::ApplyResult> DeltaApplier::applySingleRow(const wire::Apply &request)
{
    const wire::DeltaRow &row = request.rows(0);
    std::optional<RowStatement> statement;
    try {
        // A statement that cannot be built is left to the general path, which refuses the row with
        // the same message.
        statement = statementFor(row);
    } catch (const std::exception &) {
        return std::nullopt; // refused the usual way, with the same message
    }
    // No statement means a modify that sets nothing. The general path treats this as a success
    // with no SQL.
    if (!statement)
        return std::nullopt;
    std::vector<ReadBack> reads;
    if (row.kind() != wire::CHANGE_DELETE) {
        if (std::optional<ReadBack> read = readBackOf(row, 0))
            reads.push_back(std::move(*read));
    }
    const std::vector<db::EngineQuery> queries = readBackQueries(reads);
    std::optional<db::SingleRowOutcome> outcome;
    try {
        // The engine gets the key columns of the WHERE along with the statement and the read-back
        // queries. An exception becomes an outcome with zero rows changed and the error text.
        outcome = m_db.runSingleRow(m_roles.table()->name, statement->keyColumns, statement->query,
                                    queries);
    } catch (const std::exception &e) {
        outcome = db::SingleRowOutcome{0, e.what(), {}};
    }
    if (!outcome)
        return std::nullopt;
    return singleRowResult(request, reads, *outcome);
}

wire::ApplyResult DeltaApplier::singleRowResult(const wire::Apply &request,
                                                const std::vector<ReadBack> &reads,
                                                db::SingleRowOutcome &outcome)
{
    wire::ApplyResult result;
    std::string error = outcome.error;
    if (error.empty()) {
        try {
            checkChanged(request.rows(0), outcome.changed);
        } catch (const std::exception &e) {
            error = e.what(); // nothing was changed: the key holds it to one row at most
        }
    }
    if (!error.empty()) {
        auto *refused = result.add_refused();
        refused->set_index(0);
        refused->set_error(error);
    }
    // A refused single row is never read back, even when there is no error limit.
    if (tooManyErrors(request, result) || !error.empty())
        return result;
    // Padded so each read has an outcome. A padded outcome has no cursor, and `takeReadBacks`
    // handles that like any other missing cursor.
    outcome.reads.resize(reads.size());
    takeReadBacks(reads, outcome.reads, result);
    return result;
}

// `error_count` always equals the number of refused rows. For example, `max_errors` 2 with 3
// refused rows sets `rolled_back` and returns true.
bool DeltaApplier::tooManyErrors(const wire::Apply &request, wire::ApplyResult &result)
{
    result.set_error_count(result.refused_size());
    const int maxErrors = request.max_errors();
    if (maxErrors < 0 || result.error_count() <= maxErrors)
        return false;
    result.set_rolled_back(true);
    return true;
}

bool DeltaApplier::applyRow(const wire::DeltaRow &row, int index, wire::ApplyResult &result)
{
    // Named by index, for example "row3". Rolling back to it undoes only this row, and earlier
    // rows stay in the transaction.
    const std::string savepoint = "row" + std::to_string(index);
    m_db.engine().savepoint(savepoint);
    try {
        // A modify that changes nothing of the table gives no statement and counts as applied.
        if (const std::optional<RowStatement> statement = statementFor(row)) {
            const std::int64_t n = m_db.execute(statement->query.sql, statement->query.params,
                                                db::SqlForm::Native);
            checkChanged(row, n);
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

std::optional<DeltaApplier::RowStatement>
DeltaApplier::statementFor(const wire::DeltaRow &row) const
{
    switch (row.kind()) {
    case wire::CHANGE_INSERT:
        return insertStatement(row);
    case wire::CHANGE_MODIFY:
        return modifyStatement(row);
    case wire::CHANGE_DELETE:
        return deleteStatement(row);
    default:
        // Thrown inside `applyRow`'s try, so an unknown kind becomes a refused row rather than a
        // failed request.
        throw Error("Unknown change kind");
    }
}

// Inserts are never checked. An update or delete must touch exactly one row; for example, n = 3 on
// an update gives "Update would change 3 records; refused".
void DeltaApplier::checkChanged(const wire::DeltaRow &row, std::int64_t n)
{
    if (row.kind() == wire::CHANGE_INSERT)
        return;
    if (n == 0)
        throw Error(NotFoundMessage);
    if (n > 1)
        throw Error((row.kind() == wire::CHANGE_DELETE ? "Delete would remove "
                                                       : "Update would change ")
                    + std::to_string(n) + " records; refused");
}

// Only writable columns with a non-null new value are inserted. For example, A=5, B=null and a
// read-only C give `insert into T (A) values (?)` with params [5].
DeltaApplier::RowStatement DeltaApplier::insertStatement(const wire::DeltaRow &row) const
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
        names += (names.empty() ? "" : ",") + jet::quotedName(c.role.def->name);
        marks += marks.empty() ? "?" : ",?";
    }
    if (params.empty())
        throw Error("Nothing to insert into " + m_roles.targetTable());
    return {{"insert into " + jet::quotedName(m_roles.table()->name) + " (" + names + ") values ("
                     + marks + ")",
             std::move(params)},
            {}};
}

// Skips columns without a definition, read-only columns and long types. It compares key columns,
// plus changed columns when `withChanged` is set. Its parameters are appended after any already in
// `params`, so in an update the SET values come first, matching the order of the placeholders.
std::string DeltaApplier::whereClause(const wire::DeltaRow &row, bool withChanged,
                                      std::vector<Value> &params,
                                      std::vector<std::string> &keyColumns) const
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
        // A null old value becomes `is null` with no parameter, and its column is not listed as an
        // equality column. For example, key ID=7 and changed Name=null give `ID = ? and Name is
        // null`.
        if (old.isNull()) {
            where += jet::quotedName(c.role.def->name) + " is null";
        } else {
            where += jet::quotedName(c.role.def->name) + " = ?";
            params.push_back(coerceForColumn(old, *c.role.def));
            keyColumns.push_back(c.role.def->name);
        }
    }
    if (where.empty())
        throw Error(NoKeyMessage);
    return where;
}

std::optional<DeltaApplier::RowStatement>
DeltaApplier::modifyStatement(const wire::DeltaRow &row) const
{
    std::string sets;
    RowStatement statement;
    std::vector<Value> &params = statement.query.params;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        if (!c.role.writable || !changed(row, i))
            continue;
        params.push_back(coerceForColumn(newValue(row, i), *c.role.def));
        sets += (sets.empty() ? "" : ",") + jet::quotedName(c.role.def->name) + " = ?";
    }
    // Under `KeyAndChanged`, changed columns must still hold their old values, so a row someone
    // else edited matches nothing.
    const bool compareChanged = m_roles.provider().whereMode == schema::WhereMode::KeyAndChanged;
    if (m_roles.provider().whereMode == schema::WhereMode::KeyOnly || !m_roles.hasWhereColumns())
        requireKey();
    // Built before the empty-SET check, so a row that cannot be found by key is refused even when
    // nothing of the table changed.
    const std::string where = whereClause(row, compareChanged, params, statement.keyColumns);
    if (sets.empty())
        return std::nullopt; // nothing of this table changed: joined columns are never written
    statement.query.sql = "update " + jet::quotedName(m_roles.table()->name) + " set " + sets
                          + " where " + where;
    return statement;
}

DeltaApplier::RowStatement DeltaApplier::deleteStatement(const wire::DeltaRow &row) const
{
    // A delete always needs a key and compares key columns only.
    requireKey();
    RowStatement statement;
    const std::string where = whereClause(row, false, statement.query.params, statement.keyColumns);
    statement.query.sql
            = "delete from " + jet::quotedName(m_roles.table()->name) + " where " + where;
    return statement;
}

void DeltaApplier::requireKey() const
{
    bool anyKey = false;
    for (const auto &c : m_columns)
        anyKey = anyKey || c.role.key;
    if (!anyKey)
        throw Error(NoKeyMessage);
}

// Finds the row by its key's new values, so an update that changes the key reads back the row
// under its new key. Tables keyed other than by columns, or with no key, are not read back.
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
        // For a key (A, B) this gives `A = ? and B = ?`.
        read.where += (read.where.empty() ? "" : " and ") + jet::quotedName(m_columns[i].name)
                      + " = ?";
        read.params.push_back(coerceForColumn(v, *m_columns[i].role.def));
    }
    return read;
}

std::vector<db::EngineQuery> DeltaApplier::readBackQueries(const std::vector<ReadBack> &reads)
{
    // Through the provider's own query, so joined and computed columns are fresh too; read
    // once the rows are kept, so that a query failing here can never undo the apply.
    m_readThroughProvider = true;
    std::string provided;
    try {
        // If the provider's text does not translate, every read in this call goes straight to the
        // table.
        provided = m_db.translate(m_refreshSql).sql;
    } catch (const std::exception &) {
        m_readThroughProvider = false;
    }
    std::vector<db::EngineQuery> queries;
    for (const ReadBack &read : reads) {
        // For example: `select * from (<provider sql>) as provided where ID = ?`.
        queries.push_back({m_readThroughProvider ? "select * from (" + provided
                                                           + ") as provided where " + read.where
                                                 : tableReadBack(read.where),
                           read.params});
    }
    return queries;
}

std::string DeltaApplier::tableReadBack(const std::string &where) const
{
    return "select * from " + jet::quotedName(m_roles.table()->name) + " where " + where;
}

void DeltaApplier::takeReadBacks(const std::vector<ReadBack> &reads,
                                 std::vector<db::QueryOutcome> &outcomes, wire::ApplyResult &result)
{
    // Reads and outcomes are paired by position. A read through the provider that returned no
    // cursor is tried again against the table alone.
    for (std::size_t i = 0; i < reads.size() && i < outcomes.size(); ++i) {
        try {
            std::unique_ptr<db::DbCursor> cursor = std::move(outcomes[i].cursor);
            if (!cursor && m_readThroughProvider)
                cursor = m_db.query(tableReadBack(reads[i].where), reads[i].params,
                                    db::SqlForm::Native);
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
    // Fetching two rows shows whether the key matched more than one. Anything but exactly one row
    // adds nothing.
    cursor.fetch(2, rows);
    if (rows.size() != 1)
        return;
    const std::vector<db::ColumnInfo> &columns = cursor.columns();
    auto *applied = result.add_applied();
    applied->set_index(index);
    // Values follow `m_columns` order. A column missing from the result is sent as unchanged, and
    // byte values as blob omitted.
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
