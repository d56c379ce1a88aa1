#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ko {

/// The publisher's Ed25519 signature of a client program, carried as a trailer after the
/// program's bytes: signature, its length (2 bytes, little-endian), the format version (1 byte)
/// and an 8-byte marker. The signed message is the marker, the version and the program.
class UpdateSignature
{
public:
    static constexpr std::string_view Marker = "KoUpdSig";
    static constexpr std::uint8_t FormatVersion = 1;
    static constexpr std::size_t SignatureSize = 64;
    static constexpr std::size_t FooterSize = 2 + 1 + Marker.size();

    enum class Status {
        Verified,
        Unsigned,    ///< no trailer, or one of a format this build does not know
        BadSignature ///< altered after signing, or signed by another key
    };

    struct Result
    {
        Status status = Status::Unsigned;
        /// The program without its trailer (a view into the checked text); empty unless verified.
        std::string_view program;
    };

    /// The program followed by its trailer, signed with the PEM private key in `privateKeyFile`.
    /// Throws ko::Error when the key cannot be read or is not an Ed25519 key.
    static std::string sign(std::string_view program, const std::string &privateKeyFile);

    /// Checks `stored` against the PEM public key in `publicKeyFile`. Throws ko::Error when the
    /// key cannot be read or is not an Ed25519 key.
    static Result verify(std::string_view stored, const std::string &publicKeyFile);
};

} // namespace ko
