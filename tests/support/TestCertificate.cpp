/*
 * Runs the certificate script with the folder first and then each host name or address. It returns
 * the fixed file names the script writes inside that folder.
 */
#include "tests/support/TestCertificate.h"

#include "tests/support/ServerProcess.h"

#include <stdexcept>

namespace ko::test {

TestCertificate TestCertificate::make(const std::string &dir, const std::vector<std::string> &names)
{
    std::vector<std::string> args{dir};
    args.insert(args.end(), names.begin(), names.end());
    const ProgramResult r = runProgram(KO_CERTIFICATE_SCRIPT, args);
    if (r.status != 0)
        throw std::runtime_error("cannot make a certificate: " + r.err);
    // The script is given only the folder and the names, so the file names here must match what it
    // writes.
    return {dir + "/koserver.crt", dir + "/koserver.key"};
}

} // namespace ko::test
