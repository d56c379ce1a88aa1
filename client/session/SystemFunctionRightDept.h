#pragma once

#include <QString>

#include <vector>

namespace ko::client {

/// One department row as the subtree walk sees it: its key, its parent's key and the value
/// the caller wants listed.
struct DeptRow
{
    QString id;
    QString parentCode;
    QString value;
};

/// The values of the rows at or under `root`, in row order, joined by commas. The ancestor walk
/// ends on "0" or an empty code, on a code that matches no row, and after as many steps as
/// there are rows, so a broken or cyclic tree cannot keep it going. Keys compare ignoring case.
/// With `quoteForList` a value holding a blank, comma or double quote is wrapped in double
/// quotes (inner ones doubled); values that are already SQL literals are left as they are.
QString JoinDeptSubtree(const std::vector<DeptRow> &rows, const QString &root, bool quoteForList);

} // namespace ko::client
