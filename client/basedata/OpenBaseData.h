#pragma once

namespace ko::client {

/// 基本资料, opened on the customer group; true when it closed with OK.
bool OpenPub_ProjectFrm();
/// 部门资料.
bool OpenDepartFrm();
/// 地区资料.
bool OpenDqFrm();

} // namespace ko::client
