/*
 * Runs the kosql program against the fixture's server and checks its exit status, output and
 * error. The cases cover queries, backslash commands, switching account sets, texts read from
 * standard input, publishing a client program with or without an Ed25519 signature, and TLS
 * connections. Published programs are read back through the fixture's client with fetch_blob
 * requests on VersionInfor, whole or in pieces. As the cases show, status 0 means success, 1 a
 * failed text or connection, and 2 an unknown option.
 */
#include "protocol/WireConvert.h"
#include "shared/Error.h"
#include "shared/signing/UpdateSignature.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/TestCertificate.h"
#include "transport/RemoteConnection.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using namespace ko;
using ko::test::runProgram;
using ko::test::ServerFixture;
using ko::test::ServerProcess;
using ::testing::HasSubstr;

namespace {

class KosqlTest : public ServerFixture
{
protected:
    // Prepends "--port N" with the fixture server's port. args is taken by value, so the caller's
    // list stays unchanged.
    test::ProgramResult kosql(std::vector<std::string> args, const std::string &input = {})
    {
        args.insert(args.begin(), {"--port", std::to_string(m_server->port())});
        return runProgram(ServerProcess::kosqlBinary(), args, input);
    }

    /// The stored program offered to `version` clients, read as a piece of `length` bytes from
    /// `offset` (0: the whole blob, as older clients ask).
    wire::BlobData storedProgram(const std::string &version, std::int64_t offset = 0,
                                 std::int64_t length = 0)
    {
        // Asks for the blob in column pict of the VersionInfor row whose sName is "kocrm" followed
        // by the version, for example "kocrmV1.0.0".
        wire::Request request;
        auto *f = request.mutable_fetch_blob();
        f->set_provider("pAccountTemp");
        f->set_has_command_text(true);
        f->set_command_text("select * from VersionInfor");
        f->set_column("pict");
        f->add_key_columns("sName");
        wire::toWire(Value("kocrm" + version), f->add_key_values());
        f->set_offset(offset);
        f->set_length(length);
        // The reply's blob carries the requested piece and the total size of the whole.
        return m_client->call(request).blob();
    }

    std::size_t offers()
    {
        const std::string text = "select sName from VersionInfor";
        // Counts the rows of VersionInfor, that is, the programs on offer.
        return m_client->fetchAll("pAccountTemp", &text).rows.size();
    }
};

void writeFile(const std::string &path, const std::string &content)
{
    // Binary mode keeps the test program's bytes exactly, including zero bytes and newline bytes.
    std::ofstream(path, std::ios::binary) << content;
}

void makeKeyPair(const std::string &privateFile, const std::string &publicFile)
{
    // Makes an Ed25519 private key first, then derives the public key file from it; the second
    // command reads the first one's output.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"genpkey", "-algorithm", "ed25519", "-out", privateFile},
          std::vector<std::string>{"pkey", "-in", privateFile, "-pubout", "-out", publicFile}}) {
        const auto r = runProgram("/usr/bin/openssl", args);
        // ASSERT returns only from this helper, but the failure still marks the test as failed.
        ASSERT_EQ(r.status, 0) << r.err;
    }
}

TEST_F(KosqlTest, RunsCommandsAndQueryTexts)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *out;
        const char *err;
    };
    // HasSubstr("") matches any text, so an empty out or err in a case leaves that stream
    // unchecked. Several -c options run in order, so \connect precedes \fetch.
    const Case cases[] = {
            {{"--account", "001", "-c", "select uCode, uName from AppUser"}, 0, "SYS", ""},
            {{"--account", "001", "--csv", "-c", "select uCode from AppUser"},
             0,
             "uCode\nSYS\n",
             ""},
            {{"--system", "--csv", "-c", "select AccountNo from Act_KOSys"},
             0,
             "AccountNo\n001\n",
             ""},
            {{"--account", "001", "-c", "\\tables"}, 0, "Pub_Project", ""},
            {{"-c", "\\accounts"}, 0, "0", ""},
            {{"-c", "\\providers"}, 0, "pCrm_SaleChance", ""},
            {{"-c", "\\date"}, 0, "-", ""},
            {{"-c", "\\connect 001", "-c", "\\fetch pAppUser"}, 0, "系统管理员", ""},
            {{"--account", "001", "-c", "\\fetch pTmp select count(*) as n from Pub_Project"},
             0,
             " n",
             ""},
            {{"--account", "001", "-c", "insert into KH(ID,BH,MC) values(1,'K1','甲')"},
             0,
             "1 row affected",
             ""},
            {{"--account", "001", "-c", "select NoSuch from KH"}, 1, "", "NoSuch"},
            {{"--account", "001", "-c", "\\nonsense"}, 1, "", "unknown command"},
            {{"--account", "001", "-c", "\\fetch pNoSuch"}, 1, "", "not exported"},
            {{"--account", "../x"}, 1, "", "ConnectAct refused"},
            {{"--bogus"}, 2, "", "unknown option"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto r = kosql(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.out));
        EXPECT_THAT(r.err, HasSubstr(c.err));
    }
}

TEST_F(KosqlTest, ConnectRunsTheNextTextsOnTheAccountSetItNames)
{
    namespace fs = std::filesystem;
    // The copy is made before the insert below, so account set 002 exists with the same data
    // except the 'only001' row, which only 001 holds.
    fs::create_directories(m_dir.path() + "data/002");
    fs::copy_file(m_dir.path() + "data/KoData.mdb", m_dir.path() + "data/002/KoData.mdb");
    exec("insert into KH(ID,BH,MC) values(1,'only001','甲')");
    const std::string count = "select count(*) as n from KH where BH='only001'";
    struct Case
    {
        const char *what;
        std::vector<std::string> args;
        const char *out;
        const char *count;
    };
    // EndsWith checks the count printed last, so the count ran after \connect and on the account
    // set it named: 0 rows on 002, 1 on 001.
    const Case cases[] = {
            {"another account set",
             {"--account", "001", "-c", "\\connect 002", "--csv", "-c", count},
             "connected to account set 002 in a new session",
             "n\n0\n"},
            {"the same one",
             {"--account", "001", "-c", "\\connect 001", "--csv", "-c", count},
             "already connected to account set 001",
             "n\n1\n"},
            {"a first one",
             {"-c", "\\connect 002", "--csv", "-c", count},
             "connected to account set 002\n",
             "n\n0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = kosql(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.out));
        EXPECT_THAT(r.out, ::testing::EndsWith(c.count));
    }
}

TEST_F(KosqlTest, ReadsTextsFromStandardInputAndFailsWhenAnyFails)
{
    const auto ok = kosql(
            {"--account", "001", "--csv"},
            "insert into KH(ID,BH,MC) values(7,'K7','\"引号\",逗号')\n\nselect MC from KH\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_THAT(ok.out, HasSubstr("MC\n\"\"\"引号\"\",逗号\"\n"));

    // The second text fails, but the third still runs and prints column y; the exit status is
    // still 1.
    const auto bad
            = kosql({"--account", "001"}, "select 1 as x\nselect broken from\nselect 2 as y\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.out, HasSubstr(" y")) << "texts after a failed one still run";
}

TEST_F(KosqlTest, PublishSignsWithThePublishersKeyAndRefusesWithoutOne)
{
    const std::string dir = m_dir.path();
    makeKeyPair(dir + "key.pem", dir + "pub.pem");
    // Patterned bytes rather than one repeated value: byte i is i*13 mod 251, so byte 20 is 260
    // mod 251 = 9, and byte 0 is a zero byte.
    std::string program(100000, '\0');
    for (std::size_t i = 0; i < program.size(); ++i)
        program[i] = char(i * 13 % 251);
    writeFile(dir + "KoClient", program);
    struct Case
    {
        std::vector<std::string> options;
        int status;
        std::string out;
        const char *err;
    };
    const Case cases[] = {
            {{}, 1, "", "--sign-key FILE"},
            {{"--sign-key", dir + "missing.pem"}, 1, "", "cannot read the key file"},
            {{"--sign-key", dir + "pub.pem"}, 1, "", "holds no Ed25519 private key"},
            {{"--sign-key", dir + "key.pem", "--unsigned"}, 1, "", "exclude each other"},
            {{"--unsigned"}, 0, "published " + dir + "KoClient unsigned", ""},
            {{"--sign-key", dir + "key.pem"}, 0, "published " + dir + "KoClient signed", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        // VersionInfor is emptied before each case, so offers() counts only what this case stored.
        m_client->execute("pAccountTemp", "delete from VersionInfor");
        auto args = c.options;
        // \publish is given the file and two versions; storedProgram reads back the row keyed by
        // the second one, V1.0.0.
        args.insert(args.end(), {"-c", "\\publish " + dir + "KoClient V1.0.1 V1.0.0"});
        const auto r = kosql(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.out));
        EXPECT_THAT(r.err, HasSubstr(c.err));
        EXPECT_EQ(offers(), c.status == 0 ? 1u : 0u) << "a refused publish stores nothing";
    }
    // The last case stored the signed program: the whole blob, as clients before pieces read it.
    const std::string stored = wire::fromWire(storedProgram("V1.0.0").value()).bytes().data;
    // Verifying with the public key must succeed and yield exactly the published bytes.
    const auto checked = UpdateSignature::verify(stored, dir + "pub.pem");
    EXPECT_EQ(checked.status, UpdateSignature::Status::Verified);
    EXPECT_EQ(checked.program, program);
}

TEST_F(KosqlTest, AStoredProgramIsReadInPieces)
{
    const std::string dir = m_dir.path();
    // Byte i is i*7 mod 253. Pieces of 61440 bytes start at 0, 61440 and 122880, and the last one
    // holds 150000 - 122880 = 27120 bytes.
    std::string program(150000, '\0');
    for (std::size_t i = 0; i < program.size(); ++i)
        program[i] = char(i * 7 % 253);
    writeFile(dir + "KoClient", program);
    const auto r = kosql({"--unsigned", "-c", "\\publish " + dir + "KoClient V1.0.1 V1.0.0"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct Case
    {
        std::int64_t offset, length;
        std::size_t expectedSize;
    };
    const Case cases[] = {
            {0, 61440, 61440}, {61440, 61440, 61440}, {122880, 61440, 150000 - 122880},
            {149999, 10, 1},   {150000, 10, 0}, // past the end: empty, never a null
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        const wire::BlobData piece = storedProgram("V1.0.0", c.offset, c.length);
        // Every piece reports the size of the whole program.
        EXPECT_EQ(piece.total_size(), 150000);
        const Value v = wire::fromWire(piece.value());
        ASSERT_TRUE(v.isBytes());
        EXPECT_EQ(v.bytes().data, program.substr(std::size_t(c.offset), c.expectedSize));
    }
    // A negative offset is refused with an Error.
    EXPECT_THROW(storedProgram("V1.0.0", -1, 10), Error);
}

TEST(KosqlConnectionTest, AnUnreachableServerIsAClearError)
{
    // A connection to port 1 must fail with status 1 and a "Cannot connect" message.
    const auto r = runProgram(ServerProcess::kosqlBinary(), {"--port", "1", "-c", "\\date"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Cannot connect"));
}

TEST(KosqlConnectionTest, TlsOptionsReachATlsServerAndAPlainAttemptIsRefusedClearly)
{
    // A server of the test's own, since it needs TLS options; the certificate is made out only to
    // the name localhost.
    test::TempDir dir;
    const auto certificate = test::TestCertificate::make(dir.path() + "tls", {"localhost"});
    ServerProcess::initFolder(dir.path() + "home");
    ServerProcess server(dir.path() + "home",
                         {"--tls-cert", certificate.certificate, "--tls-key", certificate.key});
    const std::string port = std::to_string(server.port());
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *text; ///< in the output when it succeeds, else in the error
    };
    const std::vector<Case> cases = {
            {"trusting the certificate, by the name it carries",
             {"--host", "localhost", "--tls-trust", certificate.certificate},
             0,
             "GetServerDate"},
            {"by address, with the certificate's name",
             {"--tls-trust", certificate.certificate, "--tls-name", "localhost"},
             0,
             "GetServerDate"},
            {"plain", {}, 1, "accepts only TLS connections: connect with TLS"},
            {"by address, which the certificate does not carry",
             {"--tls-trust", certificate.certificate},
             1,
             "is not made out to 127.0.0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--port", port, "-c", "\\date"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runProgram(ServerProcess::kosqlBinary(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Success text is looked for in the output, failure text in the error.
        EXPECT_THAT(c.status == 0 ? r.out : r.err, HasSubstr(c.text));
    }
}

} // namespace
