#pragma once

namespace ko::client {

/// Opens the customer import modally and frees it when it closes; true when customers were
/// stored (the caller shows them).
bool OpenCustomImport();

} // namespace ko::client
