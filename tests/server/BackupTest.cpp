/*
 * Backs up an account database to a text script of delete and insert statements and checks that
 * the script restores it. The script is written into the Setupbackup folder under the server's
 * home. One test runs the script into a second server's fresh account set and compares every table
 * row by row with the first. Others check that an unreadable table fails the whole backup and
 * leaves no script, that the folder and file are open to their owner only, and that a session with
 * no account database is refused.
 */
#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ko;
using ko::test::EngineServerFixture;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class BackupTest : public EngineServerFixture
{
protected:
    /// The one script in the backup folder, as text.
    std::string onlyScript(std::string *name = nullptr)
    {
        std::vector<fs::path> files;
        // Only the first level of the folder is listed, and each entry is taken as a script.
        for (const auto &e : fs::directory_iterator(m_dir.path() + "Setupbackup"))
            files.push_back(e.path());
        // EXPECT rather than ASSERT, because ASSERT needs a void function; the empty case
        // therefore returns empty text by hand on the next lines.
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        if (name)
            *name = files[0].filename().string();
        // Binary mode keeps the script's \r\n line ends, which the tests match on.
        std::ifstream in(files[0], std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    /// Every row of a table as sorted texts, so that two databases can be compared.
    static std::vector<std::string> rowsOf(transport::RemoteConnection &c, const std::string &table)
    {
        const std::string text = "select * from " + table;
        std::vector<std::string> out;
        // The whole result set is fetched through pTmp with the given text, so any table can be
        // read without a provider of its own.
        for (const auto &row : c.fetchAll("pTmp", &text).rows) {
            std::string line;
            for (const Value &v : row)
                line += (v.isNull() ? std::string("<null>") : v.toText()) + "|";
            out.push_back(line);
        }
        // Sorting makes the comparison independent of the order in which each engine returns rows.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(BackupTest, ScriptRecreatesEveryRowInAnEmptyCopy)
{
    exec("insert into KH(ID,BH,MC,QC,QCJE,XYED,ZT,BZ) values(1,'K1','O''Brien','带空格"
         "',1234.5678,"
         "0.1,True,'说\"明\"')");
    exec("insert into KH(ID,BH,MC) values(2,'K2',Null)");
    exec("insert into KH(ID,BH,MC,BZ) values(3,'K3','  padded  ',' lead')");
    exec("insert into KH(ID,BH,MC,BZ) values(4,'K4','   ','尾随 ')");
    exec("insert into Crm_LinkMan(id,CustId,ContactName,MainContact,Birthday,introduce) "
         "values(1,1,'张三',"
         "False,#1980-02-29#,'第一行' & chr(13) & chr(10) & '第二行, ''引号''')");
    exec("insert into Crm_HeTong(id,custid,bargainname,remark,bargaindate) values(1,1,'合同',Null,"
         "#2024-05-01 13:45:10#)");
    // An empty first argument is passed, and 1 is the answer of a finished backup.
    EXPECT_EQ(m_client->invoke("BackupData", {Value("")}).toInt(), 1);
    std::string name;
    const std::string script = onlyScript(&name);
    EXPECT_THAT(name, ::testing::EndsWith("_备份数据.txt"));
    // Only the length is checked: fourteen characters before the suffix, whatever the digits are.
    EXPECT_EQ(name.size(), std::string("20240501134510_备份数据.txt").size());
    // Each table's block starts by emptying the table, so running the script into a copy that
    // already holds rows does not duplicate them.
    EXPECT_THAT(script, HasSubstr("delete from KH\r\ninsert into KH("));
    // A blank line follows each insert, so the replay below has to skip empty lines.
    EXPECT_THAT(script, HasSubstr(")\r\n\r\ninsert into KH("));
    EXPECT_THAT(script, HasSubstr("'  padded  ',"));
    // Each kind of value is written alike on every engine: numbers as their text, yes/no as
    // True/False, dates as quoted text, line breaks as chr() joined with &.
    const char *expected[] = {
            "insert into KH(ID,BH,MC,QC,DQID,LXR,DH,CZ,DZ,YB,WZ,DY,KHYH,YHZH,NSH,QCJE,YXJE,XYED,ZT,"
            "ITMP,S1,S2,F1,F2,BZ,Laiy,Zhuangt,Xingy,TypeID,LevelID,PriceLevel,QMJE) "
            "Values(1,'K1','O''Brien','带空格',Null,Null,Null,Null,Null,Null,Null,Null,Null,Null,"
            "Null,1234.5678,Null,0.1,True,Null,Null,Null,Null,Null,'说\"明\"',Null,Null,Null,Null,"
            "Null,Null,Null)\r\n",
            "Values(1,1,'张三',False,Null,Null,Null,Null,Null,Null,Null,Null,'1980-02-29',"
            "'第一行' & chr(13) & chr(10) & '第二行, ''引号''',Null,Null)\r\n",
            "Values(1,1,'合同',Null,Null,'2024-05-01 13:45:10',Null,Null,Null,Null,Null,Null,Null,"
            "Null)\r\n",
    };
    for (const char *line : expected)
        EXPECT_THAT(script, HasSubstr(line));

    // A second server with a new account database on the same engine, laid out as new ones
    // are, the script run into it line by line: every value comes back as it was, blanks
    // around texts included.
    test::TempDir otherHome;
    // The new home is given the base account file as set 002, as a fresh account set would be.
    test::ServerProcess::initFolder(otherHome.path());
    fs::create_directories(otherHome.path() + "data/002");
    fs::copy_file(otherHome.path() + "data/KoData.mdb", otherHome.path() + "data/002/KoData.mdb");
    std::unique_ptr<test::PgTestDatabase> otherPg;
    // On Postgres the second server gets its own test database, so the two account sets never
    // share tables.
    if (GetParam() == test::Engine::Postgres) {
        otherPg = std::make_unique<test::PgTestDatabase>();
        test::layOutPostgres(otherHome.path(), *otherPg);
    }
    test::ServerProcess other(otherHome.path());
    auto copy = std::make_unique<transport::RemoteConnection>();
    copy->connect("127.0.0.1", other.port());
    // 0 means account set 002 was accepted on the same kind of database as the first server.
    ASSERT_EQ(copy->invoke("ConnectAct",
                           {Value(databaseKind()), Value(""), Value("002"), Value(""), Value("")})
                      .toInt(),
              0);
    std::istringstream lines(script);
    std::string line;
    // Lines are split on \n, and the \r that remains is dropped before each statement is sent.
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Empty lines, including the blank separators between inserts, are not sent as statements.
        if (!line.empty())
            copy->execute("pTmp", line);
    }
    std::string tables = m_client->invoke("GetTableNames").toText();
    // The names come joined by bars, and turning the bars into spaces lets >> read them one at a
    // time.
    std::replace(tables.begin(), tables.end(), '|', ' ');
    std::istringstream names(tables);
    std::string table;
    while (names >> table) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rowsOf(*copy, table), rowsOf(*m_client, table));
    }
    // rowsOf goes through toText as well, so the blanks around these texts are also read back
    // directly to make sure they survived.
    const std::string padded = "select MC,BZ from KH where ID in (3,4) order by ID";
    const auto restored = copy->fetchAll("pTmp", &padded);
    ASSERT_EQ(restored.rows.size(), 2u);
    EXPECT_EQ(restored.rows[0][0].toText(), "  padded  ");
    EXPECT_EQ(restored.rows[0][1].toText(), " lead");
    EXPECT_EQ(restored.rows[1][0].toText(), "   ");
    EXPECT_EQ(restored.rows[1][1].toText(), "尾随 ");
}

TEST_P(BackupTest, ATableThatCannotBeReadFailsTheBackupWithItsNameAndReason)
{
    exec("insert into KH(ID,BH,MC) values(1,'K1','甲')");
    // Added by another program: a name the script's plain SQL cannot read a table by.
    const char *oldData = "create table \"Old Data\"(a int); insert into \"Old Data\" values(1)";
    if (m_pg) {
        m_pg->exec(oldData);
    } else {
        sqlite3 *db = nullptr;
        // With SQLite the table is added by opening account set 001's file beside the running
        // server.
        ASSERT_EQ(sqlite3_open((m_dir.path() + "data/001/KoData.mdb").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, oldData, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    try {
        m_client->invoke("BackupData", {Value("")});
        ADD_FAILURE() << "a backup without one of its tables was reported as done";
    } catch (const Error &e) {
        // The message has to name the table with its blank and carry some reason after the colon.
        EXPECT_THAT(e.what(), ::testing::MatchesRegex("Table Old Data cannot be read: .+"));
    }
    // No half script is left to be mistaken for a backup.
    const std::string folder = m_dir.path() + "Setupbackup";
    // Either the folder was never made or it holds nothing.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
    // The session still answers afterwards.
    EXPECT_EQ(m_client->invoke("GetAccounts").toInt(), 0);
}

TEST_P(BackupTest, ScriptsAndTheirFolderAreTheOwnersOnly)
{
    // The scripts hold every user's password.
    ASSERT_EQ(m_client->invoke("BackupData", {Value("")}).toInt(), 1);
    std::string name;
    onlyScript(&name);
    const auto folder = fs::status(m_dir.path() + "Setupbackup").permissions();
    const auto file = fs::status(m_dir.path() + "Setupbackup/" + name).permissions();
    // Only the permission bits are compared: the folder is 0700 and the file 0600.
    EXPECT_EQ(folder & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(file & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_P(BackupTest, BackupNeedsAnAccountDatabase)
{
    // A connection made with false, on which no ConnectAct has run.
    auto fresh = connectClient(false);
    EXPECT_THROW(fresh->invoke("BackupData", {Value("")}), Error);
}

KO_ON_BOTH_ENGINES(BackupTest);

} // namespace
