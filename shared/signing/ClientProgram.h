#pragma once

namespace ko::client {

/// The product edition and version this client was built as. An administrator offers a newer
/// client by storing rows in VersionInfor named ProductKey + the older version (kosql \publish).
inline constexpr const char *ProductKey = "kocrm";
inline constexpr const char *ProductVersion = "V1.0.0";
/// The program file name the stored rows carry in sFileName.
inline constexpr const char *ProgramFileName = "KoClient.exe";
/// The publisher's Ed25519 public key (PEM) beside the program: only what it verifies runs.
inline constexpr const char *PublisherKeyFileName = "publisher.pem";

} // namespace ko::client
