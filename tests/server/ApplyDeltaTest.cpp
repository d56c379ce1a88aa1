/*
 * Tests applying client deltas through a running server on both engines. DeltaBuilder builds the
 * inserts, modifications and deletes against a provider's column list. An apply result lists
 * applied rows with the server's values, refused rows with an error text, an error count, and
 * whether the whole apply was rolled back. The fixture seeds one region and two customers. Tests
 * cover how rows are found by key, which columns are written, how maxErrors decides between
 * keeping and rolling back, concurrent sessions, tables without a usable key, and, in
 * PreparedApplyTest on PostgreSQL only, a table altered between applies.
 */
#include "server/DeltaApplier.h"
#include "shared/Error.h"
#include "tests/support/DeltaBuilder.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using namespace ko;
using ko::test::DeltaBuilder;
using ko::test::EngineServerFixture;
using ::testing::HasSubstr;

namespace {

class ApplyDeltaTest : public EngineServerFixture
{
protected:
    // The base SetUp runs first, so the seed rows go into the database it prepares.
    void SetUp() override
    {
        EngineServerFixture::SetUp();
        // Every seeded customer points at region 2 through DQID, and its name is what the joined
        // column aDQMC reads back.
        exec("insert into DQ(ID,ParentCode,MC) values(2,1,'华北')");
        exec("insert into KH(ID,BH,MC,QC,DQID,QCJE,YXJE) values(1,'K1','甲','甲公司',2,100,30)");
        exec("insert into KH(ID,BH,MC,QC,DQID) values(2,'K2','乙','乙公司',2)");
        // QMJE is maintained by other parts of the system, never by the customer list.
        exec("update KH set QMJE=500 where ID=1");
    }

    /// The customers in the order of their IDs: the provider's query has none, and a changed
    /// row may come last on PostgreSQL.
    transport::ResultSet customers()
    {
        // Finds the ID column by name. If there were none, id would equal columns.size() and at()
        // would throw during the sort.
        auto rs = m_client->fetchAll("pKh");
        std::size_t id = 0;
        while (id < rs.columns.size() && rs.columns[id].name() != "ID")
            ++id;
        // After sorting, rows[0] is customer 1 and rows[1] is customer 2, which the tests below
        // rely on.
        std::sort(rs.rows.begin(), rs.rows.end(), [id](const auto &a, const auto &b) {
            return a.at(id).toInt() < b.at(id).toInt();
        });
        return rs;
    }

    DeltaBuilder customerDelta(const transport::ResultSet &rs)
    {
        // Every customer delta uses provider pKh with the columns just fetched, so its column
        // positions match the fetched rows.
        return DeltaBuilder("pKh", rs.columns);
    }

    Value cell(const transport::ResultSet &rs, std::size_t row, const std::string &name)
    {
        for (std::size_t i = 0; i < rs.columns.size(); ++i)
            if (rs.columns[i].name() == name)
                return rs.rows.at(row)[i];
        throw std::invalid_argument(name);
    }
};

TEST_P(ApplyDeltaTest, UpdateFindsTheRowByItsKeyAndNeverWritesReadOnlyColumns)
{
    const auto rs = customers();
    auto delta = customerDelta(rs);
    // The client's copy of QMJE differs from the database: it is neither written nor compared.
    delta.modify(rs.rows[0], {{"MC", Value("甲改")}, {"QMJE", Value(1.0)}, {"aDQMC", Value("x")}});
    const auto result = m_client->apply(delta.apply());
    // The first refused error is streamed only when one exists, so a failure shows the server's
    // reason.
    EXPECT_EQ(result.error_count(), 0) << (result.refused_size() ? result.refused(0).error() : "");
    const auto after = query("select MC, QMJE from KH where ID=1");
    EXPECT_EQ(after.rows[0][0].toText(), "甲改");
    EXPECT_EQ(after.rows[0][1].toDouble(), 500.0);
    // The log reaches the test through a pipe: wait for it rather than look once.
    EXPECT_TRUE(m_server->waitForOutput("update \"KH\" set \"MC\" = ? where \"ID\" = ?"))
            << "the statement is logged and finds the row by ID alone";
}

TEST_P(ApplyDeltaTest, AppliedRowsComeBackWithTheServersValues)
{
    const auto rs = customers();
    auto delta = customerDelta(rs);
    // Inserts customer 3. applied(0) then carries the row as the server reads it back, including
    // aDQMC, which the client never sent.
    delta.insert({{"ID", Value(3)},
                  {"BH", Value("K3")},
                  {"MC", Value("丙")},
                  {"DQID", Value(2)},
                  {"QCJE", Value(10.0)},
                  {"YXJE", Value(4.0)}});
    const auto result = m_client->apply(delta.apply());
    ASSERT_EQ(result.applied_size(), 1);
    const auto &values = result.applied(0).values().values();
    // columnIndex gives a column's position among the delta's columns, which is also where its
    // value sits in an applied row.
    EXPECT_EQ(values[delta.columnIndex("aDQMC")].text(), "华北") << "joined columns are read back";
    EXPECT_EQ(values[delta.columnIndex("QCJE")].float_value(), 10.0);
}

TEST_P(ApplyDeltaTest, RefusedRowsCarryAClearText)
{
    const auto rs = customers();
    const std::string tooLong(21, 'x');
    struct Case
    {
        const char *what;
        std::map<std::string, Value> values;
        const char *message;
    };
    // Each case inserts one row that must be refused. A 21-character text goes into a 20-character
    // column. Seven Chinese characters, 21 bytes in UTF-8, still exceed "6 characters". A word
    // goes into the numeric DQID.
    const Case cases[] = {
            {"duplicate ID", {{"ID", Value(1)}, {"BH", Value("K9")}}, duplicateKeyText()},
            {"text wider than its column",
             {{"ID", Value(10)}, {"MC", Value(tooLong)}},
             "at most 20 characters"},
            {"wide Chinese text",
             {{"ID", Value(11)}, {"YB", Value("一二三四五六七")}},
             "at most 6 characters"},
            {"text in a number column",
             {{"ID", Value(12)}, {"DQID", Value("north")}},
             "expects a whole number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto delta = customerDelta(rs);
        delta.insert(c.values);
        const auto result = m_client->apply(delta.apply());
        ASSERT_EQ(result.refused_size(), 1);
        EXPECT_THAT(result.refused(0).error(), HasSubstr(c.message));
    }
    // Every case was refused, so only the two seeded customers remain.
    EXPECT_EQ(query("select count(*) from KH").rows[0][0].toInt(), 2) << "no refused row went in";
}

TEST_P(ApplyDeltaTest, ARowChangedByAnotherUserIsRefused)
{
    const auto rs = customers();
    // Customer 2 is deleted behind the client's back. Both the modify and the delete built from
    // the stale row therefore find nothing and are refused with the same text.
    exec("delete from KH where ID=2");
    auto delta = customerDelta(rs);
    delta.modify(rs.rows[1], {{"MC", Value("乙改")}});
    delta.remove(rs.rows[1]);
    const auto result = m_client->apply(delta.apply());
    ASSERT_EQ(result.refused_size(), 2);
    for (const auto &r : result.refused())
        EXPECT_EQ(r.error(), "Record not found or changed by another user");
}

TEST_P(ApplyDeltaTest, MoreErrorsThanAllowedKeepNothing)
{
    const auto rs = customers();
    struct Case
    {
        int maxErrors;
        bool kept;
    };
    // maxErrors 0 allows no error, so the one refused row rolls back the good insert of ID 50. A
    // limit of 1 tolerates that one error, and -1 keeps the good rows regardless. In each case
    // error_count is 1.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.maxErrors);
        // Removes the ID 50 row left by an earlier case, so each case starts from the same table.
        exec("delete from KH where ID >= 50");
        auto delta = customerDelta(rs).maxErrors(c.maxErrors);
        delta.insert({{"ID", Value(50)}, {"BH", Value("K50")}});
        delta.insert({{"ID", Value(1)}, {"BH", Value("dup")}}); // refused: ID 1 exists
        const auto result = m_client->apply(delta.apply());
        EXPECT_EQ(result.error_count(), 1);
        EXPECT_EQ(result.rolled_back(), !c.kept);
        EXPECT_EQ(query("select count(*) from KH where ID=50").rows[0][0].toInt(), c.kept ? 1 : 0);
    }
}

TEST_P(ApplyDeltaTest, ASingleRowHasTheOutcomeOfAnyApply)
{
    // One row may take a shorter way to the database: the outcome must not tell.
    const auto rs = customers();
    exec("delete from KH where ID=2");
    struct Case
    {
        const char *what;
        int maxErrors;
        std::function<void(DeltaBuilder &)> change;
        const char *error; ///< empty when the row is kept
        bool rolledBack;
        const char *check; ///< counts the rows that must be there afterwards
        int expected;
    };
    // A row gone meanwhile is refused under either limit, but only maxErrors 0 rolls back. A taken
    // ID is refused with a message that mentions ID. The three good cases check the table's row
    // count afterwards.
    const Case cases[] = {
            {"a row gone meanwhile", 0,
             [&](DeltaBuilder &d) {
                 d.modify(rs.rows[1], {{"MC", Value("乙改")}});
             },
             server::DeltaApplier::NotFoundMessage, true, "select count(*) from KH where MC='乙改'",
             0},
            {"a row gone meanwhile, errors allowed", -1,
             [&](DeltaBuilder &d) {
                 d.modify(rs.rows[1], {{"MC", Value("乙改")}});
             },
             server::DeltaApplier::NotFoundMessage, false,
             "select count(*) from KH where MC='乙改'", 0},
            {"a taken ID", 0,
             [](DeltaBuilder &d) {
                 d.insert({{"ID", Value(1)}, {"BH", Value("dup")}});
             },
             "ID", true, "select count(*) from KH where BH='dup'", 0},
            {"a new row", 0,
             [](DeltaBuilder &d) {
                 d.insert({{"ID", Value(60)}, {"BH", Value("K60")}, {"DQID", Value(2)}});
             },
             "", false, "select count(*) from KH where ID=60", 1},
            {"a change", 0,
             [&](DeltaBuilder &d) {
                 d.modify(rs.rows[0], {{"MC", Value("甲改")}});
             },
             "", false, "select count(*) from KH where ID=1 and MC='甲改'", 1},
            {"a delete", 0, [&](DeltaBuilder &d) { d.remove(rs.rows[0]); }, "", false,
             "select count(*) from KH where ID=1", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto delta = customerDelta(rs).maxErrors(c.maxErrors);
        c.change(delta);
        const auto result = m_client->apply(delta.apply());
        // An empty error text marks a case that must succeed; *c.error tests its first character.
        if (*c.error) {
            ASSERT_EQ(result.refused_size(), 1);
            EXPECT_THAT(result.refused(0).error(), HasSubstr(c.error));
            EXPECT_EQ(result.applied_size(), 0);
        } else {
            EXPECT_EQ(result.error_count(), 0)
                    << (result.refused_size() ? result.refused(0).error() : "");
        }
        EXPECT_EQ(result.rolled_back(), c.rolledBack);
        EXPECT_EQ(query(c.check).rows[0][0].toInt(), c.expected);
        // The new-row case also checks that the joined aDQMC is read back on this path, as it is
        // for larger applies.
        if (std::string(c.what) == "a new row") {
            ASSERT_EQ(result.applied_size(), 1);
            EXPECT_EQ(result.applied(0).values().values()[delta.columnIndex("aDQMC")].text(),
                      "华北");
        }
    }
}

TEST_P(ApplyDeltaTest, AChangeThatWouldTouchSeveralRowsIsRefusedAndChangesNothing)
{
    // These three key columns are not declared unique, so two equal rows can exist.
    for (int i = 0; i < 2; ++i)
        exec("insert into Sys_GroupFuncRight(CompanyCode,UserGroupNo,FuncNodeNo,ObjectName,"
             "FuncItems,GrantDate) values('99',1,'0301','mnuA','Y','2026-01-01')");
    // pTmp with a command text from the client lets the test choose the table and the rows.
    const std::string text = "select * from Sys_GroupFuncRight where CompanyCode='99'";
    const auto rs = m_client->fetchAll("pTmp", &text);
    ASSERT_EQ(rs.rows.size(), 2u);
    // Update and delete are each tried from the same fetched row. Both must be refused with a
    // count of 2 and leave FuncItems 'Y' in both rows.
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "delete" : "update");
        DeltaBuilder delta("pTmp", rs.columns);
        delta.commandText(text);
        if (remove)
            delta.remove(rs.rows[0]);
        else
            delta.modify(rs.rows[0], {{"FuncItems", Value("N")}});
        const auto result = m_client->apply(delta.apply());
        ASSERT_EQ(result.refused_size(), 1);
        EXPECT_EQ(result.refused(0).error(), remove ? "Delete would remove 2 records; refused"
                                                    : "Update would change 2 records; refused");
        const auto after = query("select FuncItems from Sys_GroupFuncRight where CompanyCode='99'");
        ASSERT_EQ(after.rows.size(), 2u);
        for (const auto &row : after.rows)
            EXPECT_EQ(row[0].toText(), "Y");
    }
}

TEST_P(ApplyDeltaTest, TwoSessionsCannotBothInsertTheSameNewId)
{
    // A second client connection, so the two inserts come from separate sessions.
    auto other = connectClient();
    const auto rs = customers();
    auto mine = customerDelta(rs);
    mine.insert({{"ID", Value(3)}, {"BH", Value("K3")}, {"MC", Value("mine")}});
    auto theirs = customerDelta(rs);
    theirs.insert({{"ID", Value(3)}, {"BH", Value("K3b")}, {"MC", Value("theirs")}});
    const auto a = m_client->apply(mine.apply());
    const auto b = other->apply(theirs.apply());
    // Exactly one of the two inserts of ID 3 is refused, and the table ends with a single row of
    // that ID.
    EXPECT_EQ(a.error_count() + b.error_count(), 1);
    EXPECT_EQ(query("select count(*) from KH where ID=3").rows[0][0].toInt(), 1);
}

TEST_P(ApplyDeltaTest, AppLogRowsCanBeAddedButNeverFound)
{
    // The log provider accepts inserts, but its rows cannot be located again for a modify or a
    // delete.
    auto rs = m_client->fetchAll("pAppLog");
    DeltaBuilder add("pAppLog", rs.columns);
    add.insert({{"uName", Value("SYS")},
                {"cName", Value("PC1")},
                {"CZ", Value("登录")},
                {"RQ", Value(DateTime{"2024-05-01 00:00:00"})},
                {"SJ", Value("08:30")}});
    EXPECT_EQ(m_client->apply(add.apply()).error_count(), 0);

    rs = m_client->fetchAll("pAppLog");
    ASSERT_EQ(rs.rows.size(), 1u);
    DeltaBuilder change("pAppLog", rs.columns);
    change.modify(rs.rows[0], {{"CZ", Value("退出")}});
    change.remove(rs.rows[0]);
    const auto result = m_client->apply(change.apply());
    ASSERT_EQ(result.refused_size(), 2);
    for (const auto &r : result.refused())
        EXPECT_EQ(r.error(), "Unable to find record.  No key specified");
    // Both refusals left the inserted log row in place.
    EXPECT_EQ(m_client->fetchAll("pAppLog").rows.size(), 1u);
}

TEST_P(ApplyDeltaTest, UserRowsAreFoundByKeyAndTheOldValuesOfChangedColumns)
{
    auto rs = m_client->fetchAll("pAppUser");
    ASSERT_FALSE(rs.rows.empty());
    auto other = connectClient();
    // Someone else changes the name meanwhile: a change of the password still finds the row,
    // a change of the name does not.
    other->execute("pTmp", "update AppUser set uName='改名' where ID=1");
    DeltaBuilder password("pAppUser", rs.columns);
    password.modify(rs.rows[0], {{"uPassword", Value("abc")}});
    // Only the key and the old values of changed columns are compared. The other session changed
    // uName, but this delta changes uPassword alone, so the row is still found.
    EXPECT_EQ(m_client->apply(password.apply()).error_count(), 0);
    DeltaBuilder name("pAppUser", rs.columns);
    // Changing uName compares its old value, which the other session has replaced, so the row is
    // refused.
    name.modify(rs.rows[0], {{"uName", Value("另一个")}});
    const auto refused = m_client->apply(name.apply());
    ASSERT_EQ(refused.refused_size(), 1);
    EXPECT_EQ(refused.refused(0).error(), "Record not found or changed by another user");
}

TEST_P(ApplyDeltaTest, AllColumnKeysCompareEveryColumn)
{
    // The accounts provider has one row, and every column takes part in finding it.
    auto rs = m_client->fetchAll("dspAccounts");
    ASSERT_EQ(rs.rows.size(), 1u);
    DeltaBuilder rename("dspAccounts", rs.columns);
    rename.modify(rs.rows[0], {{"AccountName", Value("改名帐套")}});
    EXPECT_EQ(m_client->apply(rename.apply()).error_count(), 0);
    // The old row no longer matches in every column.
    DeltaBuilder stale("dspAccounts", rs.columns);
    stale.remove(rs.rows[0]);
    // The stale delete still carries the old AccountName, so it finds nothing, is counted as one
    // error, and the row stays.
    EXPECT_EQ(m_client->apply(stale.apply()).error_count(), 1);
    EXPECT_EQ(m_client->fetchAll("dspAccounts").rows.size(), 1u);
}

TEST_P(ApplyDeltaTest, ChangesGoToTheFirstTableOfTheClientsText)
{
    exec("insert into Crm_LinkMan(id,CustId,ContactName) values(1,1,'张三')");
    const std::string text
            = "select  b.QC,a.* from Crm_LinkMan a inner join kh b on a.CustId=b.id where CustId=1";
    auto rs = m_client->fetchAll("pCrm_LinkMan", &text);
    ASSERT_EQ(rs.rows.size(), 1u);
    DeltaBuilder delta("pCrm_LinkMan", rs.columns);
    delta.commandText(text);
    delta.modify(rs.rows[0], {{"ContactName", Value("李四")}, {"QC", Value("不写")}});
    EXPECT_EQ(m_client->apply(delta.apply()).error_count(), 0);
    EXPECT_EQ(query("select ContactName from Crm_LinkMan").rows[0][0].toText(), "李四");
    EXPECT_EQ(query("select QC from KH where ID=1").rows[0][0].toText(), "甲公司");
}

TEST_P(ApplyDeltaTest, RowsTheClientsTextCannotFindAgainAreReadFromTheTable)
{
    // Both tables have ID and MC: wrapped to find a row again by "ID", the text is ambiguous
    // on PostgreSQL. The rows are read back from the table instead, and the apply stands.
    const std::string text = "select K.*, D.* from KH K left join DQ D on K.DQID=D.ID";
    const auto rs = m_client->fetchAll("pKh", &text);
    ASSERT_EQ(rs.rows.size(), 2u);
    DeltaBuilder delta("pKh", rs.columns);
    delta.commandText(text);
    for (const auto &row : rs.rows)
        delta.modify(row, {{"QC", Value(row.at(0).toInt() == 1 ? "甲改" : "乙改")}});
    // The rows are found again in the table itself, so both modifications stand with no refusal
    // and no rollback.
    const auto result = m_client->apply(delta.apply());
    ASSERT_EQ(result.error_count(), 0) << result.refused(0).error();
    EXPECT_FALSE(result.rolled_back());
    ASSERT_EQ(result.applied_size(), 2);
    for (const auto &applied : result.applied()) {
        const auto &values = applied.values().values();
        // The first column is the one the loop above reads as the customer ID, so it tells the two
        // applied rows apart.
        const bool first = values[0].int_value() == 1;
        EXPECT_EQ(values[delta.columnIndex("QC")].text(), first ? "甲改" : "乙改");
    }
    const auto after = query("select QC from KH order by ID");
    EXPECT_EQ(after.rows[0][0].toText(), "甲改");
    EXPECT_EQ(after.rows[1][0].toText(), "乙改");
}

TEST_P(ApplyDeltaTest, AnUpdateWithoutSetIsRefusedAndLogged)
{
    try {
        // An UPDATE without SET must be refused and logged as "Not Execute". The well-formed
        // update that follows shows that logging and the connection still work.
        exec("UPDATE KH");
        ADD_FAILURE() << "the statement must not run";
    } catch (const Error &) {
    }
    EXPECT_TRUE(m_server->waitForOutput("Not Execute: UPDATE KH"));
    exec("update kh set MC='丁' where ID=2");
    EXPECT_TRUE(m_server->waitForOutput("update kh set MC='丁' where ID=2"));
    EXPECT_EQ(query("select MC from KH where ID=2").rows[0][0].toText(), "丁");
}

KO_ON_BOTH_ENGINES(ApplyDeltaTest);

/// The database server keeps the statements of applies prepared.
class PreparedApplyTest : public ko::test::ServerFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so the fixture runs against PostgreSQL.
        m_engine = ko::test::Engine::Postgres;
        ServerFixture::SetUp();
    }
};

TEST_F(PreparedApplyTest, ATableChangedBetweenTwoAppliesIsReadBackWhole)
{
    // A column added by someone else must not make the next apply fail or lose its row.
    exec("insert into DQ(ID,ParentCode,MC) values(2,1,'华北')");
    exec("insert into KH(ID,BH,MC,QC,DQID) values(1,'K1','甲','甲公司',2)");
    const std::string text = "select * from KH where ID=1";
    // Three applies in a row, with a new citext column added to KH after each. The name comes from
    // the current column count, so it is new each time, and the second and third applies meet a
    // table changed since the previous one.
    for (const char *name : {"甲一", "甲二", "甲三"}) {
        SCOPED_TRACE(name);
        const auto rs = m_client->fetchAll("pKh", &text);
        ASSERT_EQ(rs.rows.size(), 1u);
        DeltaBuilder delta("pKh", rs.columns);
        delta.commandText(text);
        delta.modify(rs.rows[0], {{"MC", Value(name)}});
        const auto result = m_client->apply(delta.apply());
        ASSERT_EQ(result.error_count(), 0) << result.refused(0).error();
        ASSERT_EQ(result.applied_size(), 1);
        EXPECT_EQ(result.applied(0).values().values()[delta.columnIndex("MC")].text(), name);
        EXPECT_EQ(query("select MC from KH where ID=1").rows[0][0].toText(), name);
        m_pg->exec("ALTER TABLE \"KH\" ADD COLUMN \"Extra" + std::to_string(rs.columns.size())
                   + "\" citext");
    }
}

} // namespace
