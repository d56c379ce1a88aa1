#pragma once

#include "shared/signing/ClientProgram.h"

#include <string>
#include <string_view>

namespace ko::client {

class ClientDataSet;

/// The query that finds an offer of a newer client for `version` of `key`. Versions compare as
/// text, as the database compares them.
std::string VersionCheckSql(std::string_view key, std::string_view version);

/// Whether the system database offers a newer client; a failed query counts as no offer.
bool NewerVersionOffered(ClientDataSet &accountTemp, std::string_view key,
                         std::string_view version);

/// The version check at the selection dialog's OK: offers the download and, once it is
/// complete, starts the update script. True when the client is about to be replaced.
bool CheckVersion(std::string_view key = ProductKey, std::string_view version = ProductVersion);

} // namespace ko::client
