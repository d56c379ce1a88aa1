/*
 * Loads the PEM certificate and key files for TLS and checks them before the server uses them.
 * readCertificates and readPrivateKey each read a file into memory, parse it once to prove it
 * holds what it should, and return the raw text. checkKeyPair and validityWarning then take those
 * texts and parse them again through read-only memory BIOs. Every OpenSSL object is held by a
 * unique_ptr with its matching free function, so nothing leaks on the error paths that throw
 * ko::Error.
 */
#include "shared/tls/PemFiles.h"

#include "shared/Error.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace ko {

namespace {

struct BioFree
{
    void operator()(BIO *b) const { BIO_free(b); }
};
struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct KeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// Large enough for any certificate chain or key; a bigger file is not what was meant.
constexpr std::streamsize MaxPemSize = 1024 * 1024;

std::string readText(const std::string &file, const char *what)
{
    // The file is read in binary so that the text handed on matches the file byte for byte. A
    // missing or unreadable file leaves `in` failed and reaches the throw below.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad())
        throw Error("Cannot read the " + std::string(what) + " file " + file);
    // The whole file is read before its size is compared with MaxPemSize, so a file of exactly 1
    // MiB still passes.
    if (text.tellp() > MaxPemSize)
        throw Error("The " + std::string(what) + " file " + file + " is too large for a PEM file");
    return text.str();
}

BioPtr memoryBio(const std::string &text)
{
    // BIO_new_mem_buf reads straight from the string's buffer, so `text` must stay alive and
    // unchanged for as long as the BIO is used.
    return BioPtr(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

X509Ptr firstCertificate(const std::string &text)
{
    const BioPtr bio = memoryBio(text);
    // Only the first PEM certificate block is parsed. A null BIO or a file with no certificate
    // gives null, and callers treat that as "no certificate".
    return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// A callback that refuses to ask for a pass phrase: nobody is there to type one.
int noPassPhrase(char *, int, int, void *)
{
    // Returning -1 makes OpenSSL fail the read of an encrypted key. Without this callback it would
    // fall back to prompting on the terminal.
    return -1;
}

} // namespace

std::string PemFiles::readCertificates(const std::string &file)
{
    std::string text = readText(file, "certificate");
    if (!firstCertificate(text))
        throw Error("The certificate file " + file + " holds no PEM certificate");
    return text;
}

std::string PemFiles::readPrivateKey(const std::string &file)
{
    std::string text = readText(file, "key");
    const BioPtr bio = memoryBio(text);
    // Parsing is only a check here: the key object is freed again and the file's text is returned
    // unchanged.
    const KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassPhrase, nullptr)
                         : nullptr);
    if (!key)
        throw Error("The key file " + file
                    + " holds no unencrypted PEM private key (a server starts unattended, so its "
                      "key has no pass phrase)");
    return text;
}

void PemFiles::checkKeyPair(const std::string &certificates, const std::string &privateKey,
                            const std::string &certificateFile, const std::string &keyFile)
{
    const X509Ptr certificate = firstCertificate(certificates);
    const BioPtr bio = memoryBio(privateKey);
    const KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassPhrase, nullptr)
                         : nullptr);
    // An unparsable certificate or key is reported as the same mismatch. Only a result of exactly
    // 1 from X509_check_private_key counts as a match.
    if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1)
        throw Error("The key in " + keyFile + " does not belong to the certificate in "
                    + certificateFile);
}

std::string PemFiles::validityWarning(const std::string &certificates,
                                      const std::string &certificateFile)
{
    const X509Ptr certificate = firstCertificate(certificates);
    // With no certificate there is nothing to warn about; readCertificates has already reported
    // that case.
    if (!certificate)
        return {};
    // X509_cmp_current_time returns a negative value when the time is already past and a positive
    // one when it lies ahead. It returns 0 when it cannot compare, and that gives no warning.
    // Expiry is checked first, so a certificate that is both expired and not yet valid is reported
    // as expired.
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) < 0)
        return "The certificate in " + certificateFile + " has expired: clients will refuse it";
    if (X509_cmp_current_time(X509_get0_notBefore(certificate.get())) > 0)
        return "The certificate in " + certificateFile
               + " is not valid yet: clients will refuse it";
    return {};
}

} // namespace ko
