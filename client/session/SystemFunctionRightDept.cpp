/*
 * Picks, from a flat list of department rows, those whose chain of parents reaches a given root,
 * and joins their values. indexParents maps each lowercased ID to its parent code. inSubtree walks
 * that map upward from one row. JoinDeptSubtree keeps the matching rows in their order, quoting
 * each value for a comma list when asked.
 */
#include "client/session/SystemFunctionRightDept.h"

#include <QHash>
#include <QStringList>

namespace ko::client {

namespace {

bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool noParent(const QString &code)
{
    return code.isEmpty() || code == QLatin1String("0");
}

QString listItem(const QString &value)
{
    // Example: a b becomes "a b", and x"y becomes "x""y"; 12 is returned unchanged.
    const bool needsQuotes = value.contains(' ') || value.contains(',') || value.contains('"');
    if (!needsQuotes)
        return value;
    QString inner = value;
    inner.replace('"', QLatin1String("\"\""));
    return '"' + inner + '"';
}

using ParentIndex = QHash<QString, QString>;

ParentIndex indexParents(const std::vector<DeptRow> &rows)
{
    // The first row of a key wins, as a search from the top would find it.
    ParentIndex parentOf;
    for (const DeptRow &r : rows) {
        const QString key = r.id.toLower();
        if (!parentOf.contains(key))
            parentOf.insert(key, r.parentCode);
    }
    return parentOf;
}

bool inSubtree(const ParentIndex &parentOf, std::size_t rowCount, const DeptRow &row,
               const QString &root)
{
    if (sameKey(row.id, root))
        return true;
    QString code = row.parentCode;
    // The bound is one more step than there are rows, which a chain without repeats can never
    // need.
    for (std::size_t steps = 0; steps <= rowCount; ++steps) {
        // The root is tested before the stop codes, so a root of "0" takes in every row whose
        // parent is "0". With rows 1→0, 2→1, 3→2 and root "1", row 3 walks 2, then 1, and is kept.
        if (sameKey(code, root))
            return true;
        if (noParent(code))
            return false;
        const auto parent = parentOf.constFind(code.toLower());
        if (parent == parentOf.constEnd())
            return false; // points at a department that is gone
        code = *parent;
    }
    return false; // a cycle
}

} // namespace

QString JoinDeptSubtree(const std::vector<DeptRow> &rows, const QString &root, bool quoteForList)
{
    const ParentIndex parentOf = indexParents(rows);
    QStringList kept;
    for (const DeptRow &row : rows)
        if (inSubtree(parentOf, rows.size(), row, root))
            kept << (quoteForList ? listItem(row.value) : row.value);
    return kept.join(',');
}

} // namespace ko::client
