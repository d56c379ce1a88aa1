/*
 * Exercises provider fetches against a live server on each engine: paging a query through a
 * server-side cursor, column metadata, provider name lookup, client command text and bound
 * parameters, joined providers, deferred blobs and recovery after errors. Each test seeds tables
 * through the fixture's exec, reads through m_client, and turns packet bytes back into values with
 * RowCodec::decode, using the packet's own row and column counts. Only the first packet of a
 * cursor describes its columns, so column positions are looked up by name in that packet before
 * rows are indexed.
 */
#include "protocol/RowCodec.h"
#include "protocol/WireConvert.h"
#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>

using namespace ko;
using ko::test::EngineServerFixture;
using ::testing::HasSubstr;

namespace {

// Searches the packet's column descriptions by exact, case-sensitive name and returns nullptr when
// none matches. Callers assert non-null before dereferencing, and a continuation packet, which
// carries no columns, always yields nullptr.
const wire::Column *column(const wire::Packet &p, const std::string &name)
{
    for (const auto &c : p.columns())
        if (c.name() == name)
            return &c;
    return nullptr;
}

class ProviderFetchTest : public EngineServerFixture
{
protected:
    // Inserts rows with IDs 1..count, so count=3 gives IDs 1, 2 and 3 with BH 'K10001' to
    // 'K10003'. Each MC is a fixed prefix followed by its ID, which the parameter test uses to
    // exclude ID 3. Every row has QCJE 100, YXJE 30 and ZT False. Calling it twice would insert
    // the same IDs again.
    void addCustomers(int count, int region = 1)
    {
        for (int i = 1; i <= count; ++i)
            exec("insert into KH(ID,BH,MC,QC,DQID,QCJE,YXJE,ZT) values(" + std::to_string(i) + ",'K"
                 + std::to_string(10000 + i) + "','客户" + std::to_string(i) + "','全称"
                 + std::to_string(i) + "'," + std::to_string(region) + ",100,30,False)");
    }
};

TEST_P(ProviderFetchTest, ServesAQueryInSuccessivePacketsWithoutRerunningIt)
{
    // 4500 rows at 2000 per packet should arrive as 2000, 2000 and then 500.
    addCustomers(4500);
    wire::Packet first = m_client->fetch("pKh", 2000);
    EXPECT_EQ(first.row_count(), 2000);
    EXPECT_TRUE(first.more());
    // A non-zero cursor means the server keeps the query open, and fetchMore reads on from it by
    // this id.
    ASSERT_NE(first.cursor(), 0u);
    // A row another client adds after the first packet is not seen: the cursor keeps reading
    // the result it started with.
    connectClient()->execute("pTmp", "insert into KH(ID,BH,MC) values(99999,'Z9','late')");
    wire::Packet second = m_client->fetchMore(first.cursor(), 2000);
    EXPECT_EQ(second.row_count(), 2000);
    EXPECT_EQ(second.columns_size(), 0) << "column metadata travels with the first packet only";
    wire::Packet third = m_client->fetchMore(first.cursor(), 2000);
    // 500 and not 501: the row with ID 99999, inserted after the first packet, is absent from the
    // result.
    EXPECT_EQ(third.row_count(), 500);
    EXPECT_FALSE(third.more());
    // The last packet reports cursor 0, so the server has already released the cursor.
    EXPECT_EQ(third.cursor(), 0u);
    EXPECT_THROW(m_client->fetchMore(first.cursor(), 2000), Error) << "a finished cursor is closed";
}

TEST_P(ProviderFetchTest, DescribesColumnTypesAndRoles)
{
    addCustomers(1);
    const wire::Packet p = m_client->fetch("pKh", 2000);
    struct Expect
    {
        const char *name;
        wire::FieldType type;
        bool key, writable, readOnly;
    };
    // Each entry gives name, type, key, writable and read-only. Only ID is a key. Stored KH
    // columns are writable. Joined and computed columns are read-only and not writable.
    const Expect cases[] = {
            {"ID", wire::FIELD_INTEGER, true, true, false},
            {"MC", wire::FIELD_TEXT, false, true, false},
            {"ZT", wire::FIELD_BOOLEAN, false, true, false},
            {"QCJE", wire::FIELD_FLOAT, false, true, false},
            {"QMJE", wire::FIELD_FLOAT, false, false, true},  // maintained elsewhere
            {"aDQMC", wire::FIELD_TEXT, false, false, true},  // joined
            {"aSJJE", wire::FIELD_FLOAT, false, false, true}, // computed
            {"VIPName", wire::FIELD_TEXT, false, false, true},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(e.name);
        const wire::Column *c = column(p, e.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->type(), e.type);
        EXPECT_EQ(c->key(), e.key);
        EXPECT_EQ(c->writable(), e.writable);
        EXPECT_EQ(c->read_only(), e.readOnly);
    }
    // Size and caption come from the column's definition, not from the row data.
    EXPECT_EQ(column(p, "MC")->size(), 20);
    EXPECT_EQ(column(p, "MC")->caption(), "简称");
    // Yes/no values arrive as booleans, not as the stored -1/0.
    const auto rows = wire::RowCodec::decode(p.rows(), p.row_count(), p.columns_size());
    ASSERT_EQ(rows.size(), 1u);
    // Rows are positional, so the ZT index is found from the column list first.
    for (int i = 0; i < p.columns_size(); ++i) {
        if (p.columns(i).name() == "ZT") {
            EXPECT_TRUE(rows[0][std::size_t(i)].isBool());
        }
    }
}

TEST_P(ProviderFetchTest, ProviderNamesMatchWithoutRegardToCase)
{
    // Mixed spellings of one provider and several other providers must all open with a packet of
    // 10.
    for (const char *name : {"pKh", "PKH", "pkh", "pGZ_JJGZ", "pRS_Work", "DSPACCOUNTS"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(m_client->fetch(name, 10));
    }
    const auto names = m_client->providerNames();
    // The full count of exported providers. Adding or removing any provider changes this number.
    EXPECT_EQ(names.size(), 164u);
}

TEST_P(ProviderFetchTest, CommandTextReplacesTheProvidersQuery)
{
    addCustomers(30);
    const std::string text = "select ID, MC from KH where ID <= 5 order by ID desc";
    // The text replaces the provider's own query. Of 30 customers only IDs 1..5 match, and the
    // descending order puts ID 5 first.
    const auto rows = m_client->fetchAll("pKh", &text).rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front()[0].toInt(), 5);
}

TEST_P(ProviderFetchTest, ParametersAreListedAndBound)
{
    addCustomers(3);
    const std::string text = "select ID from KH where ID >= ? and MC <> ?";
    // A get_params request with command text asks the server to describe the placeholders without
    // running the query. Two question marks give two parameters, and the first is named Param1.
    wire::Request r;
    r.mutable_get_params()->set_provider("pTmp");
    r.mutable_get_params()->set_has_command_text(true);
    r.mutable_get_params()->set_command_text(text);
    const auto params = m_client->call(r).params();
    ASSERT_EQ(params.params_size(), 2);
    EXPECT_EQ(params.params(0).name(), "Param1");
    // ID >= 2 keeps IDs 2 and 3, and the MC filter drops customer 3, which leaves one row.
    const auto p = m_client->fetch("pTmp", 10, &text, {Value(2), Value("客户3")});
    EXPECT_EQ(p.row_count(), 1);
    // One value for two placeholders must be refused rather than bound as null.
    EXPECT_THROW(m_client->fetch("pTmp", 10, &text, {Value(2)}), Error) << "a missing parameter";
}

TEST_P(ProviderFetchTest, TopRowsKeepTheirParametersInPlace)
{
    // TOP with ORDER BY ranks the rows in a subquery that writes the list and the sort keys
    // again: the parameters there must still be the ones the client bound, in its order.
    addCustomers(6);
    struct Case
    {
        const char *text;
        std::vector<Value> params;
        std::vector<std::string> rows;
    };
    // Expected rows are the column texts joined with "|". With 6 customers, ID > 2 leaves 3..6.
    // Fifty percent of four rows keeps two. For example, ID + 10 in descending order gives 16 then
    // 15. The iif case binds 2 then 5 in text order and puts ID 5 first, then 3. The having case
    // keeps 2..5 and returns 5 and 4.
    const Case cases[] = {
            {"select top 50 percent ID from KH where ID > ? order by ID", {Value(2)}, {"3", "4"}},
            {"select top 50 percent ID, MC & ? from KH where ID > ? order by ID",
             {Value("!"), Value(2)},
             {"3|客户3!", "4|客户4!"}},
            {"select top 50 percent ID + ? as N from KH where ID > ? order by N desc",
             {Value(10), Value(2)},
             {"16", "15"}},
            {"select top 2 ID + ? as N from KH where ID > ? order by 1 desc",
             {Value(10), Value(2)},
             {"16", "15"}},
            {"select top 50 percent ID from KH where ID > ? order by iif(ID = ?, 0, 1), ID",
             {Value(2), Value(5)},
             {"5", "3"}},
            {"select top 50 percent ID, ? from KH where ID > ? group by ID having ID < ? "
             "order by ID desc",
             {Value("x"), Value(1), Value(6)},
             {"5|x", "4|x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        // Turning an Error into ADD_FAILURE lets the remaining cases run and report the server's
        // message under their trace.
        try {
            const auto p = m_client->fetch("pTmp", 100, &text, c.params);
            std::vector<std::string> rows;
            for (const auto &row :
                 wire::RowCodec::decode(p.rows(), p.row_count(), p.columns_size())) {
                std::string line;
                for (const Value &v : row)
                    line += (line.empty() ? "" : "|") + v.toText();
                rows.push_back(line);
            }
            EXPECT_EQ(rows, c.rows);
        } catch (const Error &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_P(ProviderFetchTest, MainWindowCustomerQueryNarrowsByRegionAndDirectSubregions)
{
    // The region tree runs 2 → 3 → 4. Customer 1 is in region 2, customer 2 is in direct child 3,
    // and customer 3 is in grandchild 4, which the subquery does not reach.
    exec("insert into DQ(ID,ParentCode,MC) values(2,1,'华东')");
    exec("insert into DQ(ID,ParentCode,MC) values(3,2,'上海')");
    exec("insert into DQ(ID,ParentCode,MC) values(4,3,'浦东')");
    exec("insert into KH(ID,BH,MC,DQID) values(1,'K1','甲',2)");
    exec("insert into KH(ID,BH,MC,DQID) values(2,'K2','乙',3)");
    exec("insert into KH(ID,BH,MC,DQID) values(3,'K3','丙',4)");
    // The WHERE clause parses as (1=1 and K.DQID=2) or K.DQID in (children of 2). It matches K1
    // and K2, ordered by BH.
    const std::string text = " select K.*,D.MC as aDQMC,VIPName, K.QMJE-K.YXJE as aSJJE  from (KH "
                             "K left outer join DQ D on "
                             "K.DQID=D.ID) left outer join VIP V on K.LevelID=V.id where 1=1  and "
                             "K.DQID= 2 or K.DQID In( "
                             "select id from dq where ParentCode=2) order by K.BH";
    const auto result = m_client->fetchAll("pKh", &text);
    ASSERT_EQ(result.rows.size(), 2u);
    // aDQMC is located by name because it follows all of K.*, whose width depends on the KH
    // definition.
    int regionName = -1;
    for (std::size_t i = 0; i < result.columns.size(); ++i)
        if (result.columns[i].name() == "aDQMC")
            regionName = int(i);
    ASSERT_GE(regionName, 0);
    EXPECT_EQ(result.rows[0][std::size_t(regionName)].toText(), "华东");
    EXPECT_EQ(result.rows[1][std::size_t(regionName)].toText(), "上海");
}

TEST_P(ProviderFetchTest, JoinedProvidersFollowTheirJoins)
{
    // Level 7 exists, while VIP 2 points at level 99, which does not.
    exec("insert into VIPLevel(ID,LevelName,ZK) values(7,'金卡',0.9)");
    exec("insert into VIP(ID,VIPName,LevelID) values(1,'有等级',7)");
    exec("insert into VIP(ID,VIPName,LevelID) values(2,'无等级',99)");
    exec("insert into KH(ID,BH,MC,QC) values(1,'K1','甲','全称')");
    exec("insert into Crm_LinkMan(id,CustId,ContactName) values(1,1,'张三')");
    exec("insert into Crm_LinkMan(id,CustId,ContactName) values(2,42,'无主')");

    // A VIP whose level matches nothing is still delivered, with empty level columns.
    const std::string vipText = "select v.*,LevelName,ZK from vip v left join viplevel l on "
                                "v.levelid=l.id order by v.ID";
    const auto vip = m_client->fetchAll("pVIP", &vipText);
    ASSERT_EQ(vip.rows.size(), 2u);
    // The unmatched VIP comes second by ID, and its last column, ZK, is null.
    EXPECT_TRUE(vip.rows[1].back().isNull());
    // The provider's own query, without text, must keep the unmatched VIP as well.
    EXPECT_EQ(m_client->fetchAll("pVIP").rows.size(), 2u);

    // A follow-up row without its customer is not delivered (inner join).
    const auto contacts = m_client->fetchAll("pCrm_LinkMan");
    ASSERT_EQ(contacts.rows.size(), 1u);
    EXPECT_EQ(contacts.rows[0][0].toText(), "全称") << "first column is the customer's QC";
}

TEST_P(ProviderFetchTest, EmployeesProviderListsEachEmployeeOnceWithItsNames)
{
    // Clears any employees already present, so only the two inserted here are listed.
    exec("delete from YG");
    exec("insert into BM(ID,ParentCode,MC) values(901,0,'销售部')");
    exec("insert into YGLB(ID,MC) values(902,'正式工')");
    exec("insert into YG(ID,BH,XM,BMID,YGLBID,JSFF,YWYBZ,LZ) values(1,'E2','甲',901,902,1,True,"
         "False)");
    exec("insert into YG(ID,BH,XM,BMID,YGLBID,JSFF,YWYBZ,LZ) values(2,'E1','乙',999,Null,2,False,"
         "True)");
    // E2 has a known department and category. E1 points at department 999 and a null category, yet
    // it is still expected, and it comes first by BH despite being inserted second.
    const auto result = m_client->fetchAll("pYg");
    std::vector<std::string> rows;
    for (const auto &row : result.rows) {
        std::string line;
        for (const char *name : {"BH", "aBMMC", "aYGLBMC", "aYWYBZ", "aJSFF", "aLZ"}) {
            std::size_t i = 0;
            // The column index is searched again for each row. A missing name is reported but does
            // not stop the row.
            while (i < result.columns.size() && result.columns[i].name() != name)
                ++i;
            EXPECT_LT(i, result.columns.size()) << name;
            if (i < result.columns.size())
                line += (line.empty() ? "" : "|")
                        + (row[i].isNull() ? std::string("NULL") : row[i].toText());
        }
        rows.push_back(line);
    }
    // an employee whose department or category is unknown is listed all the same
    EXPECT_EQ(rows,
              (std::vector<std::string>{"E1|NULL|NULL|否|计件|是", "E2|销售部|正式工|是|月薪|否"}));
}

TEST_P(ProviderFetchTest, BlobsStayOnTheServerUntilAskedFor)
{
    // The i*7 pattern over 100000 bytes includes zero bytes, so the blob must travel as binary and
    // not as text.
    std::string picture(100000, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    m_client->execute("pTmp", "insert into YG_Pict(ID,YGID,Ext,pict) values(?,?,?,?)",
                      {Value(1), Value(5), Value(".jpg"), Value(Bytes{picture})});
    const wire::Packet p = m_client->fetch("pYg_Pict", 2000);
    ASSERT_EQ(p.row_count(), 1);
    int pict = -1;
    for (int i = 0; i < p.columns_size(); ++i)
        if (p.columns(i).name() == "pict")
            pict = i;
    ASSERT_GE(pict, 0);
    const auto rows = wire::RowCodec::decode(p.rows(), p.row_count(), p.columns_size());
    // The fetched row holds a pending-blob marker instead of the 100000 bytes.
    EXPECT_TRUE(rows[0][std::size_t(pict)].isPendingBlob());

    // fetch_blob names the provider, the column, and key columns with values that pick out the
    // row. Here ID 1 is the only row.
    wire::Request r;
    auto *b = r.mutable_fetch_blob();
    b->set_provider("pYg_Pict");
    b->set_column("pict");
    b->add_key_columns("ID");
    wire::toWire(Value(1), b->add_key_values());
    const auto blob = m_client->call(r).blob();
    EXPECT_EQ(blob.value().blob(), picture);

    // The same request, rewritten for key 2, finds no row. send returns the response, so its error
    // text can be read.
    wire::toWire(Value(2), b->mutable_key_values(0));
    EXPECT_THAT(m_client->send(r).error().message(), HasSubstr("not found"));
}

TEST_P(ProviderFetchTest, ErrorsLeaveTheModuleUsable)
{
    const std::string bad = "select NoSuchColumn from KH";
    const std::string unterminated = "select 'abc from KH";
    const std::string notAQuery = "delete from KH";
    struct Case
    {
        const char *what;
        std::string provider;
        const std::string *text;
        const char *message;
    };
    // Each case gives a description, provider, optional text (nullptr uses the provider's own
    // query) and an expected substring. The empty substring for malformed text only checks that an
    // Error is thrown.
    const Case cases[] = {
            {"unknown provider", "pNoSuch", nullptr, "not exported"},
            {"unknown column", "pTmp", &bad, "NoSuchColumn"},
            {"malformed text", "pTmp", &unterminated, ""},
            {"generic provider without text", "pTmp", nullptr, "no query of its own"},
            {"statement opened as a query", "pTmp", &notAQuery, "returns no rows"},
    };
    exec("insert into KH(ID,BH,MC) values(1,'K1','甲')");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            m_client->fetch(c.provider, 10, c.text);
            ADD_FAILURE() << "expected an error";
        } catch (const Error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // After every failure, the same client must still read the one KH row inserted above.
        EXPECT_EQ(m_client->fetchAll("pKh").rows.size(), 1u) << "the module still serves";
    }
}

TEST_P(ProviderFetchTest, SystemDatabaseProvidersWorkBeforeAnAccountSetIsChosen)
{
    // This client has not chosen an account set, so only providers backed by the system database
    // answer.
    auto fresh = connectClient(false);
    EXPECT_EQ(fresh->fetchAll("dspAccounts").rows.size(), 1u);
    try {
        fresh->fetch("pKh", 10);
        ADD_FAILURE() << "the account database needs ConnectAct first";
    } catch (const Error &e) {
        EXPECT_THAT(e.what(), HasSubstr("ConnectAct"));
    }
}

// Instantiates the parameterized tests above, which TEST_P requires before they run.
KO_ON_BOTH_ENGINES(ProviderFetchTest);

} // namespace
