#pragma once

#include <string>
#include <vector>

namespace ko::test {

/// A self-signed certificate and its key, made in `dir` by the script an office uses for its
/// server, for the given host names and addresses.
struct TestCertificate
{
    std::string certificate; ///< PEM file of the certificate, what clients trust
    std::string key;         ///< PEM file of its private key

    static TestCertificate make(const std::string &dir, const std::vector<std::string> &names);
};

} // namespace ko::test
