#pragma once

#include <cstdint>

namespace ko::client {

enum class DataSetState : std::uint8_t { Inactive, Browse, Insert, Edit };

/// What the change log holds for a row.
enum class UpdateStatus : std::uint8_t { Unmodified, Modified, Inserted, Deleted };

/// The answer of the reconcile handler for one row the server refused.
enum class ReconcileAction : std::uint8_t {
    Skip,    ///< keep the change pending
    Abort,   ///< ask about no further rows; every refused change stays pending
    Merge,   ///< keep the change pending (the server's row is not merged in)
    Correct, ///< keep the change pending, as corrected by the handler
    Cancel,  ///< undo this row's change
    Refresh, ///< undo this row's change and re-read the row from the server
};

/// The answer of onPostError, onEditError and onDeleteError.
enum class DataAction : std::uint8_t {
    Fail,  ///< the error reaches the caller
    Abort, ///< the operation stops silently (AbortOperation)
    Retry, ///< the operation is tried once more
};

/// A row of the dataset that stays the same row across sorting, filtering and packets.
struct Bookmark
{
    std::uint64_t id = 0; ///< 0: no row
    bool isNull() const { return id == 0; }
    bool operator==(const Bookmark &) const = default;
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; ///< text values match when the field starts with them
};

} // namespace ko::client
