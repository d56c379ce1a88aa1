/*
 * Appends an Ed25519 signature trailer to a program and checks it again with OpenSSL, reading keys
 * from PEM files. sign() and verify() both work on the message from signedMessage(), so the marker
 * and format version are covered as well as the program bytes. Keys and contexts live in
 * unique_ptrs whose deleters call the matching OpenSSL free functions, so each throw releases
 * them.
 */
#include "shared/signing/UpdateSignature.h"

#include "shared/Error.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace ko {

namespace {

struct BioFree
{
    void operator()(BIO *b) const { BIO_free(b); }
};
struct KeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Key readKey(const std::string &file, bool isPrivate)
{
    std::unique_ptr<BIO, BioFree> in(BIO_new_file(file.c_str(), "r"));
    if (!in)
        throw Error("cannot read the key file " + file);
    Key key(isPrivate ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr)
                      : PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr));
    // Any key that is not Ed25519 is rejected here, which holds signatures at the 64 bytes
    // SignatureSize expects.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw Error(file + std::string(" holds no Ed25519 ") + (isPrivate ? "private" : "public")
                    + " key in PEM form");
    return key;
}

// The marker and version are signed too, so a signature cannot be carried into another format.
std::string signedMessage(std::string_view program)
{
    std::string m;
    m.reserve(UpdateSignature::Marker.size() + 1 + program.size());
    m.append(UpdateSignature::Marker);
    m.push_back(char(UpdateSignature::FormatVersion));
    m.append(program);
    return m;
}

} // namespace

std::string UpdateSignature::sign(std::string_view program, const std::string &privateKeyFile)
{
    const Key key = readKey(privateKeyFile, true);
    const Context ctx(EVP_MD_CTX_new());
    const std::string message = signedMessage(program);
    unsigned char signature[SignatureSize];
    std::size_t length = sizeof signature;
    // Ed25519 signs the whole message in one call without a separate digest, hence the null digest
    // type; any length other than 64 counts as failure.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), signature, &length,
                          reinterpret_cast<const unsigned char *>(message.data()), message.size())
                   != 1
        || length != SignatureSize)
        throw Error("signing with " + privateKeyFile + " failed");
    std::string stored(program);
    stored.append(reinterpret_cast<const char *>(signature), length);
    // The length is stored little-endian, so 64 gives 0x40 then 0x00; with the version byte and
    // the 8-byte marker the footer is 11 bytes.
    stored.push_back(char(length & 0xff));
    stored.push_back(char(length >> 8));
    stored.push_back(char(FormatVersion));
    stored.append(Marker);
    return stored;
}

UpdateSignature::Result UpdateSignature::verify(std::string_view stored,
                                                const std::string &publicKeyFile)
{
    const Key key = readKey(publicKeyFile, false);
    // The key is read before the trailer is examined, so an unreadable key file throws even for
    // unsigned input.
    if (stored.size() < FooterSize || stored.substr(stored.size() - Marker.size()) != Marker)
        return {Status::Unsigned, {}};
    const std::size_t footer = stored.size() - FooterSize;
    const auto byte = [&](std::size_t i) { return std::size_t(std::uint8_t(stored[i])); };
    const std::size_t length = byte(footer) | byte(footer + 1) << 8;
    // For 1000 stored bytes, footer is 989, the signature spans bytes 925 to 988 and the program
    // is the first 925; footer < length rejects a trailer longer than the text before it.
    if (byte(footer + 2) != FormatVersion || length != SignatureSize || footer < length)
        return {Status::Unsigned, {}};
    const std::string_view program = stored.substr(0, footer - length);
    const std::string_view signature = stored.substr(footer - length, length);
    const std::string message = signedMessage(program);
    const Context ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        throw Error("cannot verify with the key in " + publicKeyFile);
    const bool good
            = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                               signature.size(),
                               reinterpret_cast<const unsigned char *>(message.data()),
                               message.size())
              == 1;
    // The program views `stored`, so it is usable only while the caller keeps that text alive.
    return good ? Result{Status::Verified, program} : Result{Status::BadSignature, {}};
}

} // namespace ko
