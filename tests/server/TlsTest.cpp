#include "shared/Error.h"
#include "tests/support/DeltaBuilder.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/TestCertificate.h"
#include "transport/TlsError.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace ko;
using ko::test::ServerFixture;
using ko::test::ServerProcess;
using ko::test::TempDir;
using ko::test::TestCertificate;
using ::testing::HasSubstr;
using ::testing::Not;
using Reason = ko::transport::TlsError::Reason;

namespace {

// A server with a certificate made by the office's script, and clients that trust it.
class TlsTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // Made out to both names, so a client may ask for either one.
        m_certificate = TestCertificate::make(m_certificates.path() + "server",
                                              {"localhost", "127.0.0.1"});
        m_serverArgs = {"--tls-cert", m_certificate.certificate, "--tls-key", m_certificate.key};
        m_clientTls = trusting(m_certificate);
        // The TLS fields are filled first, so they are in place when the base SetUp starts the
        // server and its client.
        ServerFixture::SetUp();
    }

    static transport::TlsSettings trusting(const TestCertificate &certificate)
    {
        // Turns TLS on, trusts only this certificate file, and leaves the server name empty.
        return {true, certificate.certificate, ""};
    }

    /// The TlsError a connection with these settings fails with.
    transport::TlsError refusal(const transport::TlsSettings &tls, int port)
    {
        // A fresh connection, so the fixture's own client is untouched.
        transport::RemoteConnection client;
        client.setTls(tls);
        try {
            client.connect("127.0.0.1", port);
        } catch (const transport::TlsError &e) {
            EXPECT_FALSE(client.isConnected());
            return e;
        }
        ADD_FAILURE() << "the connection was accepted";
        // Reached only after the failure is recorded, so the caller still gets a value to check.
        return transport::TlsError(Reason::CertificateRefused, "");
    }

    TempDir m_certificates;
    TestCertificate m_certificate;
};

TEST_F(TlsTest, ASessionRunsEndToEndOverTls)
{
    // The server's startup output marks the listener as TLS.
    EXPECT_THAT(m_server->output(), HasSubstr(" (TLS)"));
    exec("insert into DQ(ID,ParentCode,MC) values(2,1,'华北')");
    exec("insert into KH(ID,BH,MC,DQID) values(1,'K1','甲',2)");

    // A change applied as a delta, packets of a result larger than one packet, and a second
    // encrypted session that sees what the first one stored.
    const auto customers = query("select * from KH");
    test::DeltaBuilder delta("pKh", customers.columns);
    delta.modify(customers.rows.at(0), {{"MC", Value("甲改")}});
    delta.insert({{"ID", Value(2)}, {"BH", Value("K2")}, {"MC", Value("乙")}, {"DQID", Value(2)}});
    const auto result = m_client->apply(delta.apply());
    EXPECT_EQ(result.error_count(), 0) << (result.refused_size() ? result.refused(0).error() : "");
    for (int i = 3; i <= 2500; ++i)
        exec("insert into KH(ID,BH,MC,DQID) values(" + std::to_string(i) + ",'K" + std::to_string(i)
             + "','客户',2)");

    const auto other = connectClient();
    // IDs 1 to 2500: the two rows from the delta plus 2498 inserts.
    EXPECT_EQ(other->fetchAll("pKh").rows.size(), 2500u);
    const std::string text = "select MC from KH where ID In(1,2) order by ID";
    const auto rows = other->fetchAll("pTmp", &text).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toText(), "甲改");
    EXPECT_EQ(rows[1][0].toText(), "乙");

    // A connection made again keeps its TLS settings.
    other->reconnect(std::chrono::seconds(10));
    // The reconnected session still answers; the date text has 10 characters.
    EXPECT_EQ(other->invoke("GetServerDate").toText().size(), 10u);
}

TEST_F(TlsTest, RefusedConnectionsSayWhatToChange)
{
    TempDir elsewhere;
    const TestCertificate stranger
            = TestCertificate::make(elsewhere.path() + "other", {"127.0.0.1"});
    const std::string notPem = elsewhere.path() + "notes.txt";
    std::ofstream(notPem) << "not a certificate\n";
    struct Case
    {
        const char *name;
        transport::TlsSettings tls;
        Reason reason;
        const char *text;
    };
    // The system's authorities cannot vouch for the self-signed test certificate. "koserver" is
    // neither of the names the certificate carries.
    const Case cases[] = {
            {"plain client", {}, Reason::ServerRequiresTls, "accepts only TLS connections"},
            {"another server's certificate trusted", trusting(stranger), Reason::CertificateRefused,
             "is not trusted: self-signed certificate"},
            {"the system's authorities only",
             {true, "", ""},
             Reason::CertificateRefused,
             "is not trusted"},
            {"a name the certificate does not carry",
             {true, m_certificate.certificate, "koserver"},
             Reason::CertificateRefused,
             "is not made out to koserver"},
            {"no such trust file",
             {true, elsewhere.path() + "missing.crt", ""},
             Reason::TrustFileUnusable,
             "Cannot read the certificate file"},
            {"a trust file without certificates",
             {true, notPem, ""},
             Reason::TrustFileUnusable,
             "holds no PEM certificate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const transport::TlsError e = refusal(c.tls, m_server->port());
        EXPECT_EQ(e.reason(), c.reason);
        EXPECT_THAT(e.what(), HasSubstr(c.text));
    }
    // The certificate's other name is accepted, and the refusals cost the server nothing.
    transport::TlsSettings byName = m_clientTls;
    byName.serverName = "localhost";
    transport::RemoteConnection client;
    client.setTls(byName);
    client.connect("127.0.0.1", m_server->port());
    EXPECT_EQ(client.invoke("GetServerDate").toText().size(), 10u);
    EXPECT_EQ(m_client->invoke("GetServerDate").toText().size(), 10u);
}

TEST_F(TlsTest, ATlsClientAtAPlainServerIsToldTheServerOffersNoTls)
{
    // A second server without TLS arguments, in its own home folder.
    TempDir home;
    ServerProcess::initFolder(home.path());
    ServerProcess plain(home.path());
    const transport::TlsError e = refusal(m_clientTls, plain.port());
    // A plain server is reported as a reason of its own, apart from a refused certificate.
    EXPECT_EQ(e.reason(), Reason::ServerWithoutTls);
    EXPECT_THAT(e.what(), HasSubstr("does not offer TLS"));
}

TEST(TlsServerTest, AServerWithAWrongCertificateOrKeyDoesNotStart)
{
    TempDir dir;
    const TestCertificate one = TestCertificate::make(dir.path() + "one", {"127.0.0.1"});
    const TestCertificate two = TestCertificate::make(dir.path() + "two", {"127.0.0.1"});
    ServerProcess::initFolder(dir.path() + "home");
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        const char *text;
    };
    const Case cases[] = {
            {"certificate alone", {"--tls-cert", one.certificate}, "needs both"},
            {"key alone", {"--tls-key", one.key}, "needs both"},
            {"another certificate's key",
             {"--tls-cert", one.certificate, "--tls-key", two.key},
             "does not belong to the certificate"},
            {"certificate given as key",
             {"--tls-cert", one.certificate, "--tls-key", one.certificate},
             "holds no unencrypted PEM private key"},
            {"key given as certificate",
             {"--tls-cert", one.key, "--tls-key", one.key},
             "holds no PEM certificate"},
            {"missing file",
             {"--tls-cert", dir.path() + "none.crt", "--tls-key", one.key},
             "Cannot read the certificate file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // --no-single keeps the single-server rule off for these runs.
        std::vector<std::string> args
                = {"--home",   dir.path() + "home", "--port",     "0",
                   "--listen", "127.0.0.1",         "--headless", "--no-single"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::ProgramResult r = test::runProgram(ServerProcess::serverBinary(), args);
        // Each run must exit non-zero, give the reason on stderr, and never print "serving".
        EXPECT_NE(r.status, 0);
        EXPECT_THAT(r.err, HasSubstr(c.text));
        EXPECT_THAT(r.out, Not(HasSubstr("serving")));
    }
}

} // namespace
