#pragma once

#include <optional>
#include <string>

namespace ko::client {

class ClientDataSet;

/// Sends every pending change of `dataSet` in one apply that the server keeps whole or not at
/// all. When the server refuses a row, every pending change is undone here too, so nothing is
/// left for a later save to send unasked, and the server's reason is returned; nullopt when
/// all was stored. A failed request also undoes the changes, then its error goes on.
std::optional<std::string> applyAllOrNothing(ClientDataSet &dataSet);

} // namespace ko::client
