#pragma once

#include "db/Database.h"
#include "kodata.pb.h"
#include "server/ColumnRoles.h"

#include <optional>
#include <string>
#include <vector>

namespace ko::server {

/// Applies a client's delta to the table a provider writes to, as one transaction: each row in
/// a savepoint of its own, refused rows reported with their error text, and nothing kept at all
/// when more rows fail than the error limit allows.
class DeltaApplier
{
public:
    /// `refreshSql` is the provider's query (or the client's text) used to read applied rows back.
    DeltaApplier(db::Database &db, const ColumnRoles &roles, std::string refreshSql);

    wire::ApplyResult apply(const wire::Apply &request);

    static constexpr const char *NoKeyMessage = "Unable to find record.  No key specified";
    static constexpr const char *NotFoundMessage = "Record not found or changed by another user";

private:
    struct Column
    {
        std::string name;
        ColumnRole role;
    };

    /// A row to read back once the apply is kept: found by its key's new values.
    struct ReadBack
    {
        int index;
        std::string where;
        std::vector<Value> params;
    };
    /// The statement that applies one row, and the columns its WHERE finds the row by with
    /// equality (none for an insert).
    struct RowStatement
    {
        db::EngineQuery query;
        std::vector<std::string> keyColumns;
    };

    /// One row on its own, in one round trip where the engine can; nothing when it cannot.
    std::optional<wire::ApplyResult> applySingleRow(const wire::Apply &request);
    wire::ApplyResult singleRowResult(const wire::Apply &request,
                                      const std::vector<ReadBack> &reads,
                                      db::SingleRowOutcome &outcome);
    /// Counts the refused rows; true (and rolled back) when more failed than allowed.
    static bool tooManyErrors(const wire::Apply &request, wire::ApplyResult &result);
    /// Applies one row in a savepoint of its own; false when it was refused.
    bool applyRow(const wire::DeltaRow &row, int index, wire::ApplyResult &result);
    /// Nothing for a change that touches no column of the table.
    std::optional<RowStatement> statementFor(const wire::DeltaRow &row) const;
    /// Refuses a change that found no row, or more than one.
    static void checkChanged(const wire::DeltaRow &row, std::int64_t n);
    RowStatement insertStatement(const wire::DeltaRow &row) const;
    std::optional<RowStatement> modifyStatement(const wire::DeltaRow &row) const;
    RowStatement deleteStatement(const wire::DeltaRow &row) const;
    void requireKey() const;
    /// The WHERE clause that finds the row by its old values, its parameters, and the columns
    /// it compares with equality.
    std::string whereClause(const wire::DeltaRow &row, bool withChanged, std::vector<Value> &params,
                            std::vector<std::string> &keyColumns) const;
    std::optional<ReadBack> readBackOf(const wire::DeltaRow &row, int index) const;
    /// The queries that read the rows back, through the provider's text where it translates.
    std::vector<db::EngineQuery> readBackQueries(const std::vector<ReadBack> &reads);
    std::string tableReadBack(const std::string &where) const;
    /// Adds the rows read back to the result; one the provider's text could not find again is
    /// read from the table.
    void takeReadBacks(const std::vector<ReadBack> &reads, std::vector<db::QueryOutcome> &outcomes,
                       wire::ApplyResult &result);
    void addApplied(int index, db::DbCursor &cursor, wire::ApplyResult &result) const;
    Value newValue(const wire::DeltaRow &row, std::size_t column) const;
    bool changed(const wire::DeltaRow &row, std::size_t column) const;

    db::Database &m_db;
    const ColumnRoles &m_roles;
    std::string m_refreshSql;
    std::vector<Column> m_columns;
    bool m_readThroughProvider = false;
};

} // namespace ko::server
