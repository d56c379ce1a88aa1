#pragma once

#include <QString>

namespace ko::client {

/// Opens the member-level list modally with `caption` as its caption and header (the list's
/// own "会员等级" when empty), and frees it when it closes. The list closes the levels'
/// dataset when it goes: a caller that shows levels opens it again.
void OpenVipLevel(const QString &caption = {});

} // namespace ko::client
