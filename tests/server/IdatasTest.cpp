/*
 * Checks the server's general requests: choosing an account set with ConnectAct, GetAccounts,
 * GetTableNames, SetFilter, the server's date and time, and how unknown methods and the report
 * module are answered. Some tests run on both engines and others on the default one only. Several
 * of them create databases or tables beside the running server to see how its answers change, and
 * the failures must name what is missing while the session goes on serving.
 */
#include "db/SqliteEngine.h"
#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>

#include <cctype>
#include <filesystem>

using namespace ko;
using ko::test::EngineServerFixture;
using ko::test::ServerFixture;
using ::testing::HasSubstr;

namespace {

using IdatasTest = ServerFixture;
/// What the methods do on every engine of the account database.
using EngineIdatasTest = EngineServerFixture;

/// Whether text has the shape of the pattern, where 9 stands for any digit.
bool hasShape(const std::string &text, const std::string &pattern)
{
    // Unequal lengths fail at once, so 9999-99-99 matches only ten-character texts.
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                              : text[i] != pattern[i])
            return false;
    return true;
}

Value connectAct(transport::RemoteConnection &c, int type, const std::string &accountNo)
{
    // The five arguments are the type, empty text, the account number, then empty text twice.
    return c.invoke("ConnectAct", {Value(type), Value(""), Value(accountNo), Value(""), Value("")});
}

TEST_F(IdatasTest, ConnectActChoosesTheAccountFolderByNumber)
{
    auto c = connectClient(false);
    struct Case
    {
        int type;
        std::string accountNo;
        int answer;
    };
    const Case cases[] = {
            {0, "002", 0},    // the file need not exist: the first request fails instead
            {1, "001", -1},   // no database server answers at the settings' defaults
            {0, "../..", -1}, // an account number never leaves the data folder
            {0, "a/b", -1},   {0, "", -1},
    };
    // 0 is an accepted choice and -1 a refused one.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.accountNo);
        EXPECT_EQ(connectAct(*c, k.type, k.accountNo).toInt(), k.answer);
    }
    // The refused choices after 002 left that choice in place, since the failure of the first
    // request names 002.
    try {
        c->fetch("pKh", 10);
        ADD_FAILURE() << "account set 002 has no database";
    } catch (const Error &e) {
        EXPECT_THAT(e.what(), HasSubstr("002"));
    }
}

TEST_F(IdatasTest, ASecondConnectActKeepsTheOpenAccountDatabase)
{
    // Account set 002 is made from the base file, with no rows of its own.
    std::filesystem::create_directories(m_dir.path() + "data/002");
    std::filesystem::copy_file(m_dir.path() + "data/KoData.mdb",
                               m_dir.path() + "data/002/KoData.mdb");
    exec("insert into KH(ID,BH,MC) values(1,'K1','只在001')");
    // m_client has already opened 001, so choosing 002 answers 0 but changes nothing, and the row
    // inserted into 001 is still seen.
    EXPECT_EQ(connectAct(*m_client, 0, "002").toInt(), 0);
    EXPECT_EQ(m_client->fetchAll("pKh").rows.size(), 1u) << "still account set 001";

    auto fresh = connectClient(false);
    EXPECT_EQ(connectAct(*fresh, 0, "001").toInt(), 0);
    EXPECT_EQ(connectAct(*fresh, 0, "002").toInt(), 0); // not yet opened: the choice changes
    EXPECT_EQ(fresh->fetchAll("pKh").rows.size(), 0u);
}

TEST_F(IdatasTest, GetAccountsTellsWhetherAccountSetsExist)
{
    // 0 while Act_KOSys has rows; -1 once it has been emptied through pAccountTemp.
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), 0);
    m_client->execute("pAccountTemp", "delete from Act_KOSys");
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), -1);
}

TEST_F(IdatasTest, ServerDateAndTimeHaveTheirFixedForms)
{
    EXPECT_TRUE(hasShape(m_client->invoke("GetServerDate").toText(), "9999-99-99"));
    EXPECT_TRUE(hasShape(m_client->invoke("GetServerDateTime").toText(), "9999-99-99 99:99:99"));
}

TEST_P(EngineIdatasTest, GetTableNamesListsUserTablesOnly)
{
    // Tables the listing must leave out, made beside the server as another program would.
    const char *others = "create table \"rpt_Sales\" (ID int); create table \"MSysThing\" (ID "
                         "int); create view \"vi_Customers\" as select \"ID\" from \"KH\";";
    if (m_pg) {
        m_pg->exec(others);
    } else {
        db::SqliteEngine file({m_dir.path() + "data/001/KoData.mdb"});
        file.executeScript(others);
    }
    const std::string names = m_client->invoke("GetTableNames").toText();
    EXPECT_THAT(names, HasSubstr("KH|"));
    for (const char *hidden : {"rpt_Sales", "MSysThing", "vi_Customers", "sqlite_", "pg_"})
        EXPECT_EQ(names.find(hidden), std::string::npos) << hidden;
    // The separator follows each name except the last, as in KH|DQ with no bar at the end.
    EXPECT_NE(names.back(), '|');
}

TEST_F(IdatasTest, GetTableNamesOfADatabaseWithoutTablesIsEmpty)
{
    std::filesystem::create_directories(m_dir.path() + "data/009");
    // Opening the engine on a path in a new folder leaves a file with no user tables, which
    // ConnectAct then accepts as set 009.
    db::SqliteOptions options{m_dir.path() + "data/009/KoData.mdb", true};
    db::SqliteEngine(options).open();
    auto c = connectClient(false);
    ASSERT_EQ(connectAct(*c, 0, "009").toInt(), 0);
    EXPECT_EQ(c->invoke("GetTableNames").toText(), "");
}

TEST_F(IdatasTest, WithoutTheSystemDatabaseItsRequestsFail)
{
    std::filesystem::remove(m_dir.path() + "data/KoSys.mdb");
    auto c = connectClient(false);
    // Without the system file GetAccounts answers -1 instead of failing, while the providers that
    // read the file fail and name it.
    EXPECT_EQ(c->invoke("GetAccounts").toInt(), -1);
    for (const char *provider : {"dspAccounts", "pVersionInfor"}) {
        try {
            c->fetch(provider, 10);
            ADD_FAILURE() << provider;
        } catch (const Error &e) {
            EXPECT_THAT(e.what(), HasSubstr("KoSys.mdb"));
        }
    }
    // The account database still opens and serves without KoSys.mdb.
    EXPECT_EQ(connectAct(*c, 0, "001").toInt(), 0) << "the account database does not need it";
    EXPECT_NO_THROW(c->fetchAll("pAppUser"));
}

TEST_P(EngineIdatasTest, SetFilterNarrowsTheQueryUntilSwitchedOff)
{
    exec("insert into KH(ID,BH,MC) values(1,'K1','甲')");
    exec("insert into KH(ID,BH,MC) values(2,'K2','乙')");
    // The filter is set by query name, Kh here, and narrows what pKh returns; empty text removes
    // it.
    m_client->invoke("SetFilter", {Value("Kh"), Value("MC='乙'")});
    auto rows = m_client->fetchAll("pKh").rows;
    ASSERT_EQ(rows.size(), 1u);
    // The first column here is ID, so the row left by the filter is ID 2.
    EXPECT_EQ(rows[0][0].toInt(), 2);
    m_client->invoke("SetFilter", {Value("Kh"), Value("")});
    EXPECT_EQ(m_client->fetchAll("pKh").rows.size(), 2u);

    try {
        m_client->invoke("SetFilter", {Value("NoSuchQuery"), Value("x=1")});
        ADD_FAILURE() << "an unknown query name fails";
    } catch (const Error &e) {
        EXPECT_THAT(e.what(), HasSubstr("NoSuchQuery"));
    }
}

TEST_F(IdatasTest, UnknownMethodsAndBadArgumentsFailButTheModuleStays)
{
    // A name that only extends a real method is rejected as well.
    for (const char *method : {"NoSuchMethod", "CompactDatabaseX"}) {
        try {
            m_client->invoke(method);
            ADD_FAILURE() << method;
        } catch (const Error &e) {
            EXPECT_THAT(e.what(), HasSubstr("not supported"));
        }
    }
    // ConnectAct with one of its five arguments fails, and the module still answers the next
    // request.
    EXPECT_THROW(m_client->invoke("ConnectAct", {Value(0)}), Error);
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), 0);
}

TEST_F(IdatasTest, ReportModuleCarriesOnlyReportProviders)
{
    transport::RemoteConnection report;
    report.connect("127.0.0.1", m_server->port(), "{129E7A02-80EC-11D4-927E-0000210072AB}");
    const auto names = report.providerNames();
    // The report module lists its own providers, and answers SetFilter but not GetServerDate.
    EXPECT_EQ(names.size(), 54u);
    EXPECT_NO_THROW(report.invoke("SetFilter", {Value("KhXsHz"), Value("")}));
    EXPECT_THROW(report.invoke("GetServerDate"), Error);
    const std::string text = "select * from KH";
    try {
        report.fetch("pKhXsHz", 10, &text);
        ADD_FAILURE() << "the report module has no account database";
    } catch (const Error &e) {
        // Its providers have no account database to run their text on, so a fetch fails and says
        // so.
        EXPECT_THAT(e.what(), HasSubstr("report module"));
    }
}

KO_ON_BOTH_ENGINES(EngineIdatasTest);

} // namespace
