#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace ko;
using ko::test::runProgram;
using ko::test::ServerFixture;
using ko::test::ServerProcess;
using ::testing::HasSubstr;

namespace {

class KosqlTest : public ServerFixture
{
protected:
    test::ProgramResult kosql(std::vector<std::string> args, const std::string &input = {})
    {
        args.insert(args.begin(), {"--port", std::to_string(m_server->port())});
        return runProgram(ServerProcess::kosqlBinary(), args, input);
    }
};

TEST_F(KosqlTest, RunsCommandsAndQueryTexts)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *out;
        const char *err;
    };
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

    const auto bad
            = kosql({"--account", "001"}, "select 1 as x\nselect broken from\nselect 2 as y\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.out, HasSubstr(" y")) << "texts after a failed one still run";
}

TEST(KosqlConnectionTest, AnUnreachableServerIsAClearError)
{
    const auto r = runProgram(ServerProcess::kosqlBinary(), {"--port", "1", "-c", "\\date"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Cannot connect"));
}

} // namespace
