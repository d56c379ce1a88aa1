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

    /// Applies one row in a savepoint of its own; false when it was refused.
    bool applyRow(const wire::DeltaRow &row, int index, wire::ApplyResult &result);
    void insertRow(const wire::DeltaRow &row);
    void modifyRow(const wire::DeltaRow &row);
    void deleteRow(const wire::DeltaRow &row);
    /// The WHERE clause that finds the row by its old values, and its parameters.
    std::string whereClause(const wire::DeltaRow &row, bool withChanged,
                            std::vector<Value> &params) const;
    std::optional<ReadBack> readBackOf(const wire::DeltaRow &row, int index) const;
    /// Commits, and reads the applied rows back in the same round trip where the engine can.
    void commitAndReadBack(db::TransactionGuard &transaction, const std::vector<ReadBack> &reads,
                           wire::ApplyResult &result);
    void addApplied(int index, db::DbCursor &cursor, wire::ApplyResult &result) const;
    Value newValue(const wire::DeltaRow &row, std::size_t column) const;
    bool changed(const wire::DeltaRow &row, std::size_t column) const;

    db::Database &m_db;
    const ColumnRoles &m_roles;
    std::string m_refreshSql;
    std::vector<Column> m_columns;
};

} // namespace ko::server
