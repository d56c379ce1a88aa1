/*
 * Exercises ClientDataSet against a real server through DataSetTestBase. It covers fetching in
 * packets, the change log with old values and cancel, refusal of values that do not fit, and
 * keeping null, empty text and zero apart on the server. It also covers applyUpdates with
 * refreshed joined values and reconcile actions, cancelUpdates, number formats, blob reading, the
 * SQL helper routines and a failed open. Most tests seed rows with addCustomer, open m_kh on pKh,
 * change fields and post. They then compare the dataset with what serverValue reads back from the
 * server.
 */
#include "client/data/AbortOperation.h"
#include "client/data/DataSetEventsStore.h"
#include "client/data/DataSetObserver.h"
#include "shared/sql/BillNumber.h"
#include "shared/sql/RunSql.h"
#include "tests/client/data/DataSetTestBase.h"

#include <gmock/gmock.h>

using namespace ko;
using namespace ko::client;
using ::testing::HasSubstr;

namespace {

class ClientDataSetTest : public test::DataSetTestBase
{};

TEST_F(ClientDataSetTest, ReadsPacketsOnDemandAndAllOfThemWhenCounting)
{
    // 5000 rows are more than two packets of 2000, the size set by dataSet.
    for (int i = 1; i <= 5000; ++i)
        addCustomer(i, "K" + std::to_string(10000 + i), "C" + std::to_string(i));
    m_kh->open();
    // Opening reads only the first packet.
    EXPECT_EQ(m_kh->loadedRecordCount(), 2000);
    EXPECT_FALSE(m_kh->allFetched());
    m_kh->setRecNo(2000);
    // Moving past the last loaded row fetches one more packet of 2000, so 4000 rows are loaded.
    m_kh->next(); // past the loaded rows: the next packet arrives
    EXPECT_EQ(m_kh->recNo(), 2001);
    EXPECT_EQ(m_kh->loadedRecordCount(), 4000);
    // recordCount needs the true total, so it fetches the remaining 1000 rows, and allFetched
    // turns true.
    EXPECT_EQ(m_kh->recordCount(), 5000);
    EXPECT_TRUE(m_kh->allFetched());
    m_kh->last();
    EXPECT_EQ(m_kh->recNo(), 5000);
    EXPECT_TRUE(m_kh->eof());
    EXPECT_EQ(m_kh->fieldByName("id").asInteger(), 5000)
            << "fields are found without regard to case";
}

TEST_F(ClientDataSetTest, LastAndSumFetchEveryRow)
{
    // 4500 rows span three packets (2000, 2000, 500). QCJE is set to i % 7 through the extra
    // column and value arguments.
    for (int i = 1; i <= 4500; ++i)
        addCustomer(i, "K" + std::to_string(i), "C", 2, ",QCJE", "," + std::to_string(i % 7));
    // The expected sum is computed the same way the values were inserted.
    double expected = 0;
    for (int i = 1; i <= 4500; ++i)
        expected += i % 7;
    m_kh->open();
    // The sum is only correct if every packet was read, which the loaded count of 4500 then
    // confirms.
    EXPECT_DOUBLE_EQ(m_kh->sum("QCJE").toDouble(), expected);
    EXPECT_EQ(m_kh->loadedRecordCount(), 4500);
    EXPECT_EQ(m_kh->recNo(), 1) << "summing does not move the current row";
}

TEST_F(ClientDataSetTest, PostsIntoTheChangeLogAndKeepsOldValues)
{
    addCustomer(1, "K1", "Alpha");
    m_kh->open();
    Field &mc = m_kh->fieldByName("MC");
    mc.setValue("Beta"); // a browsing dataset goes into edit, as controls expect
    EXPECT_EQ(m_kh->state(), DataSetState::Edit);
    // The unposted edit is not yet in the change log.
    EXPECT_EQ(m_kh->changeCount(), 0);
    m_kh->post();
    EXPECT_EQ(m_kh->state(), DataSetState::Browse);
    EXPECT_EQ(m_kh->changeCount(), 1);
    EXPECT_EQ(m_kh->updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(mc.asString(), "Beta");
    // oldValue keeps the value read from the server, while the field shows the posted one.
    EXPECT_EQ(mc.oldValue(), Value("Alpha"));

    m_kh->edit();
    mc.setValue("Gamma");
    m_kh->cancel();
    EXPECT_EQ(mc.asString(), "Beta") << "cancel drops only the unposted edit";
    EXPECT_EQ(serverValue("select MC from KH where ID=1"), Value("Alpha")) << "nothing sent yet";
}

TEST_F(ClientDataSetTest, RefusesValuesThatDoNotFitAndChangesNothing)
{
    addCustomer(1, "K1", "Alpha");
    m_kh->open();
    struct Case
    {
        const char *field;
        Value value;
        const char *message;
    };
    // MC takes at most 20 characters, and the second case shows 21 Chinese characters are refused
    // like 21 Latin ones. QCJE takes only numbers, DQID only integers and ZT only booleans.
    const Case cases[] = {
            {"MC", Value(std::string(21, 'x')), "longer than 20"},
            {"MC", Value("一二三四五六七八九十一二三四五六七八九十一"), "longer than 20"},
            {"QCJE", Value("abc"), "number"},
            {"DQID", Value("2x"), "integer"},
            {"DQID", Value(2.5), "integer"},
            {"ZT", Value("yes"), "boolean"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        Field &f = m_kh->fieldByName(c.field);
        // The value is captured so the check can prove that a refused setValue leaves the field as
        // it was.
        const Value before = f.value();
        try {
            f.setValue(c.value);
            // Reached only if setValue did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const Error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_EQ(f.value(), before);
    }
    // 20 Chinese characters are accepted; at 3 UTF-8 bytes each they give the 60-byte string
    // checked next.
    m_kh->fieldByName("MC").setValue("一二三四五六七八九十一二三四五六七八九十");
    EXPECT_EQ(m_kh->fieldByName("MC").asString().size(), 60u) << "20 characters fit";
    // fieldByName throws on an unknown name, while findField returns null for it.
    EXPECT_THROW(m_kh->fieldByName("NoSuch"), Error);
    EXPECT_EQ(m_kh->findField("NoSuch"), nullptr);
}

TEST_F(ClientDataSetTest, KeepsNullEmptyTextAndZeroApartThroughTheServer)
{
    m_kh->open();
    struct Case
    {
        int id;
        Value lxr, qcje;
    };
    // Case 11 holds nulls, 12 empty text and zero, and 13 ordinary values; all three must come
    // back from the server unchanged and distinct.
    const Case cases[]
            = {{11, Value(), Value()}, {12, Value(""), Value(0.0)}, {13, Value("x"), Value(2.5)}};
    for (const Case &c : cases) {
        m_kh->append();
        m_kh->fieldByName("ID").setValue(c.id);
        m_kh->fieldByName("BH").setValue("B" + std::to_string(c.id));
        m_kh->fieldByName("LXR").setValue(c.lxr);
        m_kh->fieldByName("QCJE").setValue(c.qcje);
        m_kh->post();
    }
    // The argument is the number of errors allowed; the return value is the number of rows that
    // failed.
    ASSERT_EQ(m_kh->applyUpdates(0), 0);
    // A new dataset reads the rows from the server instead of from m_kh's cache.
    auto fresh = dataSet("pKh");
    fresh->open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(fresh->locate("ID", {Value(c.id)}));
        EXPECT_EQ(fresh->fieldByName("LXR").value(), c.lxr);
        EXPECT_EQ(fresh->fieldByName("QCJE").value(), c.qcje);
    }
}

TEST_F(ClientDataSetTest, AppliedRowsTakeTheServersRefreshedValues)
{
    // Region 2 is "North" from the base fixture's DQ rows, and aDQMC shows the joined region name.
    addCustomer(1, "K1", "Alpha", 2);
    m_kh->open();
    EXPECT_EQ(m_kh->fieldByName("aDQMC").asString(), "North");
    // Region 3 is "South".
    m_kh->fieldByName("DQID").setValue(3);
    m_kh->post();
    EXPECT_EQ(m_kh->applyUpdates(0), 0);
    EXPECT_EQ(m_kh->changeCount(), 0);
    EXPECT_EQ(m_kh->updateStatus(), UpdateStatus::Unmodified);
    // After the apply the row takes the server's refreshed values, so the joined name follows the
    // new DQID.
    EXPECT_EQ(m_kh->fieldByName("aDQMC").asString(), "South") << "the joined name is read back";
    EXPECT_EQ(serverValue("select DQID from KH where ID=1"), Value(3));
}

TEST_F(ClientDataSetTest, ReconcileActionsDecideWhatHappensToRefusedRows)
{
    struct Case
    {
        ReconcileAction action;
        int pendingAfter;
        int rowsAfter;
    };
    // Skip, Merge, Correct and Abort leave the refused insert pending and shown, so there is 1
    // change and 2 rows. Cancel and Refresh drop it, leaving only the server's row.
    const Case cases[] = {
            {ReconcileAction::Skip, 1, 2},    {ReconcileAction::Merge, 1, 2},
            {ReconcileAction::Correct, 1, 2}, {ReconcileAction::Abort, 1, 2},
            {ReconcileAction::Cancel, 0, 1},  {ReconcileAction::Refresh, 0, 1},
    };
    addCustomer(1, "K1", "Alpha");
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.action));
        // A new dataset for each case, so no pending insert carries over from the previous action.
        auto ds = dataSet("pKh");
        std::vector<ReconcileError> seen;
        ds->events().onReconcileError = [&](ClientDataSet &, const ReconcileError &e) {
            seen.push_back(e);
            return c.action;
        };
        ds->open();
        ds->append();
        ds->fieldByName("ID").setValue(1); // the ID is taken
        ds->fieldByName("BH").setValue("DUP");
        ds->post();
        // With -1 the apply goes through every change, and the duplicate ID is the one failure.
        EXPECT_EQ(ds->applyUpdates(-1), 1);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, UpdateStatus::Inserted);
        EXPECT_FALSE(seen[0].message.empty());
        EXPECT_EQ(ds->changeCount(), c.pendingAfter);
        EXPECT_EQ(ds->recordCount(), c.rowsAfter);
    }
    // No action got the duplicate row onto the server.
    EXPECT_EQ(serverValue("select count(*) from KH").toInt(), 1);
}

TEST_F(ClientDataSetTest, ARowChangedBySomeoneElseIsRefusedAndCanBeReadAgain)
{
    addCustomer(1, "K1", "Alpha");
    addCustomer(2, "K2", "Beta");
    m_kh->open();
    m_kh->fieldByName("MC").setValue("Mine");
    m_kh->post();
    m_kh->next();
    m_kh->fieldByName("MC").setValue("Also mine");
    m_kh->post();
    // The first pending edit now targets a row that no longer exists on the server, so its apply
    // fails.
    exec("delete from KH where ID=1"); // another user removed the first row
    m_kh->events().onReconcileError
            = [](ClientDataSet &, const ReconcileError &) { return ReconcileAction::Refresh; };
    // No errors are allowed, so the one failure is counted and, as the next checks show, the
    // second row's edit is not applied either.
    EXPECT_EQ(m_kh->applyUpdates(0), 1);
    EXPECT_EQ(m_kh->changeCount(), 1) << "nothing was kept: more errors than allowed";
    EXPECT_EQ(serverValue("select MC from KH where ID=2"), Value("Beta"));
    // Refresh reads the refused row again and, since the server no longer has it, drops it from
    // the dataset.
    EXPECT_EQ(m_kh->recordCount(), 1) << "the refreshed row is gone from the server";
    // The edit still pending for row 2 now applies without error.
    EXPECT_EQ(m_kh->applyUpdates(0), 0);
    EXPECT_EQ(serverValue("select MC from KH where ID=2"), Value("Also mine"));
}

TEST_F(ClientDataSetTest, CancelUpdatesUndoesEveryPendingChange)
{
    addCustomer(1, "K1", "Alpha");
    addCustomer(2, "K2", "Beta");
    m_kh->open();
    m_kh->fieldByName("MC").setValue("Changed");
    m_kh->post();
    m_kh->next();
    m_kh->deleteRecord();
    m_kh->append();
    m_kh->fieldByName("ID").setValue(3);
    m_kh->post();
    // An edit, a delete and an insert are pending; the row count is 2 - 1 + 1.
    EXPECT_EQ(m_kh->changeCount(), 3);
    EXPECT_EQ(m_kh->recordCount(), 2);
    m_kh->cancelUpdates();
    EXPECT_EQ(m_kh->changeCount(), 0);
    ASSERT_EQ(m_kh->recordCount(), 2);
    m_kh->first();
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "Alpha");
    m_kh->next();
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "Beta");
    EXPECT_FALSE(m_kh->locate("ID", {Value(3)}));
}

// F1 has no format in the schema, so dataSet's default "#,0.##" is used: 1234567.125 shows as
// 1,234,567.13. The edit text drops the group separators.
TEST_F(ClientDataSetTest, DisplaysAndEditsNumbersInTheirFormats)
{
    // Fills QCJE with 1234.5, XYED with 0 and F1 with 1234567.125.
    addCustomer(1, "K1", "A", 2, ",QCJE,XYED,F1", ",1234.5,0,1234567.125");
    m_kh->open();
    struct Case
    {
        const char *field, *display, *edit;
    };
    const Case cases[] = {
            {"QCJE", "1,234.50", "1234.50"},      // the schema's format
            {"XYED", "", ""},                     // "#,#.##" shows 0 as nothing
            {"F1", "1,234,567.13", "1234567.13"}, // the default format
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(m_kh->fieldByName(c.field).displayText(), c.display);
        EXPECT_EQ(m_kh->fieldByName(c.field).editText(), c.edit);
    }
    Field &zt = m_kh->fieldByName("ZT");
    // The handler replaces the text shown for ZT; the row's ZT reads as false, so it shows empty
    // text.
    zt.setOnGetText([](const Field &f, bool) { return f.asBoolean() ? "√" : ""; });
    EXPECT_EQ(zt.displayText(), "");
    // The display label comes from the schema, not the field name.
    EXPECT_EQ(m_kh->fieldByName("QCJE").displayLabel(), "期初应收款");
}

TEST_F(ClientDataSetTest, ReadsABlobWhenItIsFirstRead)
{
    // 70000 bytes of one value, written straight through the client on pTmp.
    const std::string picture(70000, '\x7f');
    m_client->execute("pTmp", "insert into YG_Pict(ID,YGID,Ext,pict) values(?,?,?,?)",
                      {Value(1), Value(5), Value(".jpg"), Value(Bytes{picture})});
    auto pict = dataSet("pYg_Pict");
    pict->open();
    // Reading the field fetches the blob with all its bytes.
    EXPECT_EQ(pict->fieldByName("pict").value(), Value(Bytes{picture}));
    // Only Ext is changed, so the apply must leave the blob alone.
    pict->fieldByName("Ext").setValue(".png");
    pict->post();
    EXPECT_EQ(pict->applyUpdates(0), 0);
    EXPECT_EQ(serverValue("select len(pict) from YG_Pict where ID=1").toInt(), 70000)
            << "an unchanged blob is not written back";
}

TEST_F(ClientDataSetTest, ServesTheSqlTextRoutines)
{
    auto tmp = dataSet("pTmp");
    // RunSql returns true when the statement runs and the dataset opens on its result.
    EXPECT_TRUE(sql::RunSql(*tmp, "select ID, MC from DQ order by ID", true));
    EXPECT_EQ(tmp->recordCount(), 3);
    // A failing statement makes RunSql return false and leaves the dataset closed.
    EXPECT_FALSE(sql::RunSql(*tmp, "select NoSuchColumn from DQ", true));
    EXPECT_FALSE(tmp->isOpen());
    // The number is the prefix, the date's year and month and a four-digit counter; the second
    // call in the same month gives the next counter.
    EXPECT_EQ(sql::NextBillNo("XS", "2024-05-01", "T", *tmp), "XS2024050001");
    EXPECT_EQ(sql::NextBillNo("XS", "2024-05-09", "T", *tmp), "XS2024050002");
}

TEST_F(ClientDataSetTest, AFailedOpenLeavesTheDatasetClosedWithTheServersText)
{
    // The command text names a column KH does not have, so open throws with the server's error
    // text.
    auto ds = dataSet("pTmp", "select NoSuchColumn from KH");
    try {
        ds->open();
        FAIL() << "opened";
    } catch (const Error &e) {
        EXPECT_THAT(e.what(), HasSubstr("NoSuchColumn"));
    }
    EXPECT_FALSE(ds->isOpen());
    // The same dataset opens normally once its command text is corrected.
    ds->setCommandText("select ID from KH");
    EXPECT_NO_THROW(ds->open());
}

} // namespace
