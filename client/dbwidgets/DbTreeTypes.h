#pragma once

#include <QFlags>
#include <QString>
#include <QVariant>

namespace ko::client {

/// The fields a data-bound tree reads: each row's key, its parent's key, and the fields whose
/// values make the node text (comma-separated; empty: the key).
struct TDataInfo
{
    QString KeyField;
    QString UpKeyField;
    QString DisplayFields;
    /// Kept for the windows that set it; with the key order it orders nothing.
    QString SortField;
};

/// Order of sibling nodes: the key texts, ordinal and ascending ("10" before "9").
enum class TTreeSortType { tsSortByKey };

enum class TTreeOption {
    /// One extra top node "全部" with an empty key holds every top-level row.
    stRootNode = 0x1,
    /// Expanding a node collapses its siblings.
    stMutexExpand = 0x2,
};
Q_DECLARE_FLAGS(TTreeOptions, TTreeOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTreeOptions)

/// What a tree keeps for each node: the row's key and parent key as text, and whatever the owner
/// attached to it (released with the node).
struct TDbTreeRec
{
    QString Key;
    QString UpKey;
    QVariant Data;
};

} // namespace ko::client
