/*
 * Checks that bad input ends as an error for its sender while the server keeps serving. The inputs
 * include malformed requests, unregistered class names, raw bytes on the port, oversized values,
 * very large result sets, huge logged texts and undecodable strings; a final test covers cleanup
 * after a client vanishes mid-fetch. Engine-independent checks run once on ServerFixture, and
 * those that reach the database run through EngineRobustnessTest. Many tests end by invoking
 * GetAccounts and expecting 0 as evidence that the module still answers. InProcessServer hosts
 * DataService inside the test process, so its live module count can be polled.
 */
#include "server/DataModule.h"
#include "server/DataService.h"
#include "server/ServerApp.h"
#include "server/init/DataFolder.h"
#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <grpcpp/grpcpp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace ko;
using ko::test::EngineServerFixture;
using ko::test::ServerFixture;
using ::testing::HasSubstr;

namespace {

using RobustnessTest = ServerFixture;
/// What does not depend on the engine is tested once; what reaches the database, on each.
class EngineRobustnessTest : public EngineServerFixture
{};

/// Writes raw bytes to the server's port, as a confused or hostile program would.
void sendGarbage(int port, const std::string &bytes)
{
    // ASSERT in a void function returns early, so a failed socket call skips the rest.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    // Bytes are written only if the connection opened. The write result is ignored, and the 50 ms
    // sleep gives the server time to read before the socket closes.
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
        [[maybe_unused]] auto n = write(fd, bytes.data(), bytes.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(fd);
}

TEST_P(EngineRobustnessTest, MalformedAndUnknownRequestsGetAnErrorAndTheModuleStaysUsable)
{
    // A default Request has no case set.
    wire::Request empty;
    EXPECT_THAT(m_client->send(empty).error().message(), HasSubstr("Unknown or empty request"));
    wire::Request reopen;
    // The fixture's session is already open, so a second open must be refused.
    reopen.mutable_open()->set_class_name("Ledgra.datas");
    EXPECT_THAT(m_client->send(reopen).error().message(), HasSubstr("already open"));
    wire::Request badApply;
    badApply.mutable_apply()->set_provider("pKh");
    // A modify change with no columns or values may be rejected for the whole request or counted
    // as one row error. Both are accepted.
    badApply.mutable_apply()->add_rows()->set_kind(wire::CHANGE_MODIFY); // no columns, no values
    const auto r = m_client->send(badApply);
    EXPECT_TRUE(r.has_error() || r.apply_result().error_count() == 1);
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), 0);
}

TEST_F(RobustnessTest, AStreamMustNameARegisteredClassFirst)
{
    transport::RemoteConnection c;
    // The same connection object is reused after each failed attempt.
    EXPECT_THROW(c.connect("127.0.0.1", m_server->port(), "No.Such.Class"), Error);
    // Unregistering the classes stops new modules being created for socket clients.
    const auto r = test::runProgram(test::ServerProcess::serverBinary(),
                                    {"--home", m_dir.path(), "--unregserver"});
    ASSERT_EQ(r.status, 0);
    // After --unregserver, even the class the fixture uses is refused for new socket connections.
    EXPECT_THROW(c.connect("127.0.0.1", m_server->port(), "Ledgra.datas"), Error);
    // --regserver restores registration, so the server serves new connections again.
    ASSERT_EQ(test::runProgram(test::ServerProcess::serverBinary(),
                               {"--home", m_dir.path(), "--regserver"})
                      .status,
              0);
    // Connecting by this braced identifier is accepted once the classes are registered again.
    EXPECT_NO_THROW(
            c.connect("127.0.0.1", m_server->port(), "{7EC66AE4-5977-11D4-927E-0000210072AB}"));
}

TEST_F(RobustnessTest, GarbageOnThePortDoesNotStopTheServer)
{
    // The inputs are an HTTP/1.1 request, 100000 bytes of 0xff, and an HTTP/2 preface followed by
    // junk.
    sendGarbage(m_server->port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    sendGarbage(m_server->port(), std::string(100000, '\xff'));
    sendGarbage(m_server->port(), "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n\x00\x00\x04\x08garbage");
    // The process survives, and both the existing client and a newly connected one still answer.
    EXPECT_TRUE(m_server->isRunning());
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), 0);
    auto another = connectClient();
    EXPECT_EQ(another->invoke("GetAccounts").toInt(), 0);
}

TEST_P(EngineRobustnessTest, OversizedAndOddValuesAreRefusedNotFatal)
{
    // A 5 MiB parameter value, too few parameters, and the same 5 MiB used as command text must
    // each throw.
    const std::string huge(5 * 1024 * 1024, 'x');
    EXPECT_THROW(m_client->execute("pTmp", "insert into KH(ID,BH,MC) values(?,?,?)",
                                   {Value(1), Value("K1"), Value(huge)}),
                 Error);
    EXPECT_THROW(m_client->execute("pTmp", "insert into KH(ID,BH) values(?,?)", {Value(1)}), Error);
    EXPECT_THROW(m_client->fetch("pTmp", 10, &huge), Error);
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), 0);
}

TEST_P(EngineRobustnessTest, AFetchOfEveryRowComesInPacketsOfBoundedSize)
{
    // 40 rows, each holding over 1 MiB of text, make a result of about 40 MiB.
    const std::string megabyte(1024 * 1024, 'm');
    for (int i = 1; i <= 40; ++i)
        m_client->execute("pTmp", "insert into Crm_LinkMan(id,introduce) values(?,?)",
                          {Value(i), Value(megabyte + std::to_string(i))});
    const std::string text = "select id, introduce from Crm_LinkMan order by id";
    // Packet sizes 0, -1 and 1000 all still split the result, so the first packet reports more.
    for (int packetSize : {0, -1, 1000}) {
        SCOPED_TRACE(packetSize);
        const auto first = m_client->fetch("pTmp", packetSize, &text);
        EXPECT_TRUE(first.more());
        // The byte bound allows two rows' text above MaxPacketBytes, whatever row count was
        // requested.
        EXPECT_LT(first.rows().size(), server::DataModule::MaxPacketBytes + 2 * megabyte.size());
        // collect follows the cursor to the end and must return all 40 rows with intact text.
        const auto all = m_client->collect(first, packetSize);
        ASSERT_EQ(all.rows.size(), 40u);
        EXPECT_EQ(all.rows[39][1].toText(), megabyte + "40");
    }
    // Run as a statement, the same query keeps nothing either.
    EXPECT_EQ(m_client->execute("pTmp", text), 0);
}

TEST_F(RobustnessTest, TheOutputShowsFailuresWithTheirSessionAndStaysSmall)
{
    // A command text over 10 MiB, sent three times, must be refused each time.
    const std::string huge = "select * from KH where BH = " + std::string(10 * 1024 * 1024, 'x');
    // The output size is recorded first, so only the growth from these requests is measured.
    const std::size_t before = m_server->output().size();
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(m_client->fetch("pTmp", 10, &huge), Error);
    // Generous waits: the suite runs beside other servers, and three 10 MB texts take a while.
    constexpr int Wait = 30000;
    EXPECT_TRUE(m_server->waitForOutput("bytes in all)", Wait));
    // Three refused texts together add under 30000 characters of output, so the huge texts are not
    // logged whole.
    EXPECT_LT(m_server->output().size() - before, 30000u) << "three refused texts filled the log";
    EXPECT_THROW(m_client->execute("pTmp", "insert into NoSuchTable(a) values(1)"), Error);
    // The refused texts above were logged as errors too: wait for this one's own line.
    EXPECT_TRUE(m_server->waitForOutput("NoSuchTable", Wait)) << m_server->output();
    // Failures appear in the output with the ": error: " marker.
    EXPECT_THAT(m_server->output(), HasSubstr(": error: "));
    transport::RemoteConnection wrongClass;
    EXPECT_THROW(wrongClass.connect("127.0.0.1", m_server->port(), "No.Such.Class"), Error);
    EXPECT_TRUE(m_server->waitForOutput(
            "refused: Class not registered for socket clients: No.Such.Class", Wait));
}

TEST_F(RobustnessTest, AnUndecodableRequestEndsItsStreamWithAnErrorStatus)
{
    // A raw gRPC stub, not RemoteConnection, so the test can send a request that the client
    // library would not.
    auto channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(m_server->port()),
                                       grpc::InsecureChannelCredentials());
    auto stub = wire::DataService::NewStub(channel);
    grpc::ClientContext context;
    auto stream = stub->Session(&context);
    wire::Request open;
    open.mutable_open()->set_class_name("Ledgra.datas");
    wire::Response response;
    // The session must be opened before any other request.
    ASSERT_TRUE(stream->Write(open) && stream->Read(&response));
    ASSERT_TRUE(response.has_opened());
    // Text fields carry UTF-8: these bytes are no request the server can read.
    wire::Request bad;
    // 0xff and 0xfe cannot appear in UTF-8, so the server cannot parse this string field.
    bad.mutable_fetch()->set_provider("pTmp\xff\xfe");
    stream->Write(bad);
    // Read fails because the server ends the stream instead of answering.
    EXPECT_FALSE(stream->Read(&response));
    const grpc::Status status = stream->Finish();
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    // The status code and message both tell the client the request could not be decoded, and the
    // server logs the same reason.
    EXPECT_THAT(status.error_message(), HasSubstr("cannot be decoded"));
    EXPECT_TRUE(m_server->waitForOutput("ended: The request cannot be decoded"));
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), 0);

    // The client's own connection says why the server ended it.
    auto c = connectClient(false);
    try {
        c->fetch("pTmp\xff\xfe", 10);
        ADD_FAILURE() << "the undecodable request was answered";
    } catch (const ConnectionError &e) {
        EXPECT_THAT(e.what(), HasSubstr("The connection to the server was lost (The request "
                                        "cannot be decoded"));
    }
    EXPECT_FALSE(c->isConnected());
}

TEST_F(RobustnessTest, ErrorTextsNameFilesRelativeToTheServerFolder)
{
    auto c = connectClient(false);
    // ConnectAct with account set 999 reports success. The failure only shows when a fetch needs
    // that database.
    ASSERT_EQ(c->invoke("ConnectAct", {Value(0), Value(""), Value("999"), Value(""), Value("")})
                      .toInt(),
              0);
    const std::string text = "select * from KH";
    try {
        c->fetch("pTmp", 10, &text);
        ADD_FAILURE() << "a missing account database was opened";
    } catch (const Error &e) {
        // The path in the message is relative to the server folder, and the absolute home folder
        // never appears.
        EXPECT_THAT(e.what(), HasSubstr("'data/999/KoData.mdb'"));
        EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(m_dir.path())));
    }
}

/// The transport in this process, so that the test can watch modules come and go.
class InProcessServer
{
public:
    // Members are built in declaration order: m_paths and m_log exist before m_service, which
    // receives both by reference.
    explicit InProcessServer(const std::string &home)
        : m_paths(home)
        , m_service(m_paths, m_log)
    {
        grpc::ServerBuilder builder;
        // Port 0 lets the system choose a free port, and BuildAndStart writes the chosen port into
        // m_port.
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &m_port);
        builder.RegisterService(&m_service);
        m_server = builder.BuildAndStart();
    }
    ~InProcessServer()
    {
        // Open streams get one second before shutdown cancels them. m_server, declared last, is
        // destroyed before the service it uses.
        m_server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
    }

    int port() const { return m_port; }
    int liveModules() const { return m_service.liveModules(); }

    // Polls every 10 ms for up to 500 rounds, about 5 s, then reports whether the count was
    // reached.
    bool waitForModules(int n) const
    {
        for (int i = 0; i < 500 && liveModules() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return liveModules() == n;
    }

private:
    server::ServerPaths m_paths;
    server::ServerLog m_log;
    server::DataService m_service;
    int m_port = 0;
    std::unique_ptr<grpc::Server> m_server;
};

TEST(ModuleLifetimeTest, AClientThatDisconnectsMidFetchFreesItsModule)
{
    test::TempDir dir;
    test::ServerProcess::initFolder(dir.path());
    InProcessServer server(dir.path());
    {
        transport::RemoteConnection c;
        // Connects without a class name, then chooses account set 001 before inserting rows.
        c.connect("127.0.0.1", server.port());
        c.invoke("ConnectAct", {Value(0), Value(""), Value("001"), Value(""), Value("")});
        for (int i = 1; i <= 50; ++i)
            c.execute("pTmp", "insert into KH(ID,BH) values(" + std::to_string(i) + ",'K')");
        // Reading 10 of 50 rows leaves a cursor open on the server.
        const auto first = c.fetch("pKh", 10);
        ASSERT_TRUE(first.more()); // a cursor is open on the server
        EXPECT_TRUE(server.waitForModules(1));
    } // the connection goes away without closing its cursor
    // Destroying the connection without closing the cursor must still bring the module count back
    // to 0.
    EXPECT_TRUE(server.waitForModules(0));
}

// Instantiates the parameterized robustness tests, which TEST_P requires before they run.
KO_ON_BOTH_ENGINES(EngineRobustnessTest);

} // namespace
