#pragma once

#include <QString>

#include <string>
#include <vector>

namespace ko::client {

/// The grantable items of bills for audit levels 2 … n: rows of Sys_FuncItem with ObjectType
/// 'Bill' and an IndexNo beginning with 04. Level 1 needs no item of its own.
class AuditLevels
{
public:
    static constexpr int MaxLevels = 10;

    /// The name of audit level `level` (二审 … 十审).
    static QString LevelName(int level);

    /// The statements that replace the audit items with those of `levels` levels: one delete,
    /// then one insert per level from 2 on. Only the bill audit items go: other items whose
    /// IndexNo begins with 04 (the base data's 删除) stay.
    static std::vector<std::string> RewriteStatements(int levels);

    /// Runs RewriteStatements on the server in order; the first refused statement stops the
    /// rewrite and is raised as a ko::Error naming what went wrong.
    static void Rewrite(int levels);
};

} // namespace ko::client
