#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ko;
using ko::test::ServerFixture;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class BackupTest : public ServerFixture
{
protected:
    /// The one script in the backup folder, as text.
    std::string onlyScript(std::string *name = nullptr)
    {
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(m_dir.path() + "Setupbackup"))
            files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        if (name)
            *name = files[0].filename().string();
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
        for (const auto &row : c.fetchAll("pTmp", &text).rows) {
            std::string line;
            for (const Value &v : row)
                line += (v.isNull() ? std::string("<null>") : v.toText()) + "|";
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(BackupTest, ScriptRecreatesEveryRowInAnEmptyCopy)
{
    exec("insert into KH(ID,BH,MC,QC,QCJE,XYED,ZT,BZ) values(1,'K1','O''Brien','带空格"
         "',1234.5678,"
         "0.1,True,'说\"明\"')");
    exec("insert into KH(ID,BH,MC) values(2,'K2',Null)");
    exec("insert into KH(ID,BH,MC) values(3,'K3','  两边空格  ')"); // scripts trim texts
    exec("insert into Crm_LinkMan(id,CustId,ContactName,MainContact,Birthday,introduce) "
         "values(1,1,'张三',"
         "False,#1980-02-29#,'第一行' & chr(13) & chr(10) & '第二行, ''引号''')");
    exec("insert into Crm_HeTong(id,custid,bargainname,remark,bargaindate) values(1,1,'合同',Null,"
         "#2024-05-01 13:45:10#)");
    EXPECT_EQ(m_client->invoke("BackupData", {Value("")}).toInt(), 1);
    std::string name;
    const std::string script = onlyScript(&name);
    EXPECT_THAT(name, ::testing::EndsWith("_备份数据.txt"));
    EXPECT_EQ(name.size(), std::string("20240501134510_备份数据.txt").size());
    EXPECT_THAT(script, HasSubstr("delete from KH\r\ninsert into KH("));
    EXPECT_THAT(script, HasSubstr(")\r\n\r\ninsert into KH("));
    EXPECT_THAT(script, HasSubstr("'两边空格'"));
    exec("update KH set MC='两边空格' where ID=3");

    // A new account set from the template, then the script run into it line by line.
    fs::create_directories(m_dir.path() + "data/002");
    fs::copy_file(m_dir.path() + "data/KoData.mdb", m_dir.path() + "data/002/KoData.mdb");
    auto copy = connectClient(false);
    ASSERT_EQ(copy->invoke("ConnectAct", {Value(0), Value(""), Value("002"), Value(""), Value("")})
                      .toInt(),
              0);
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            copy->execute("pTmp", line);
    }
    std::string tables = m_client->invoke("GetTableNames").toText();
    std::replace(tables.begin(), tables.end(), '|', ' ');
    std::istringstream names(tables);
    std::string table;
    while (names >> table) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rowsOf(*copy, table), rowsOf(*m_client, table));
    }
}

TEST_F(BackupTest, BackupNeedsAnAccountDatabase)
{
    auto fresh = connectClient(false);
    EXPECT_THROW(fresh->invoke("BackupData", {Value("")}), Error);
}

} // namespace
