#pragma once

#include <string>

namespace ko::client {

/// Before a base-data record is deleted: whether it is still referenced (the message is then
/// shown). Kinds, in any letter case: "DQ" (region ID), "DEPT" (department ID), "YHZ" (user
/// group name), "YHZID" (user group ID), "VIPLEVEL" (member level ID). An empty key shows
/// "请选择网格内一条记录！" and aborts the caller silently.
bool IsReferenced(const std::string &kind, const std::string &key);

/// The query that finds a reference, or empty for an unknown kind.
std::string referenceQuery(const std::string &kind, const std::string &key);

} // namespace ko::client
