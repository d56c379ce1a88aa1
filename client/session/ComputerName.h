#pragma once

#include <QString>

namespace ko::client {

/// This computer's network name; throws ko::Error when the system cannot give one.
QString ComputerNameText();

} // namespace ko::client
