/*
 * Tests how ClientDataSet orders, filters, sums, edits and reports its rows, and how event hooks
 * and observers are handled. Each test starts from the same four KH rows, opened in arrival order
 * by the fixture. The tests then move the cursor, change the view and read the result back through
 * fieldByName, recNo and the ids helper. Case-handling expectations rest on the mix of capitalised
 * and lower-case MC values, and null-handling ones on the Null MC of row 4.
 */
#include "client/data/AbortOperation.h"
#include "client/data/DataSetEventsStore.h"
#include "client/data/DataSetObserver.h"
#include "tests/client/data/DataSetTestBase.h"

#include <gmock/gmock.h>

#include <functional>

using namespace ko;
using namespace ko::client;

namespace {

// Fixture that seeds four customers with mixed-case names so that case-insensitive ordering and
// Null ordering can be told apart.
class DataSetViewTest : public test::DataSetTestBase
{
protected:
    void SetUp() override
    {
        DataSetTestBase::SetUp();
        addCustomer(1, "K1", "beta", 2, ",QCJE", ",10");
        addCustomer(2, "K2", "Alpha", 3, ",QCJE", ",20");
        addCustomer(3, "K3", "gamma", 2, ",QCJE", ",30");
        addCustomer(4, "K4", "ALPHB", 3);
        // Row 4 was written with a name, so its MC is cleared afterwards to give the sort tests
        // one Null.
        exec("update KH set MC=null where ID=4");
        // The dataset is opened only after all rows are in the table, so every test starts with
        // the four rows loaded.
        m_kh->open();
    }

    // Walks the current view from first to eof, so it honours the index and filter in force and
    // leaves the cursor at eof.
    std::vector<std::int64_t> ids()
    {
        std::vector<std::int64_t> out;
        for (m_kh->first(); !m_kh->eof(); m_kh->next())
            out.push_back(m_kh->fieldByName("ID").asInteger());
        return out;
    }
};

TEST_F(DataSetViewTest, SortsTextWithoutRegardToCaseNullsFirst)
{
    using Ids = std::vector<std::int64_t>;
    // Ordering ignores case, and the Null (ID 4) sorts first: Null, Alpha(2), beta(1), gamma(3).
    m_kh->setIndexFieldNames("MC");
    EXPECT_EQ(ids(), (Ids{4, 2, 1, 3}));
    // With true as the last argument the named index gives the exact reverse, 3,1,2,4, so the Null
    // row moves to the end.
    m_kh->addIndex("iMC", "MC", true);
    m_kh->setIndexName("iMC");
    EXPECT_EQ(ids(), (Ids{3, 1, 2, 4}));
    m_kh->setIndexName("");
    EXPECT_EQ(ids(), (Ids{1, 2, 3, 4})) << "back to the order of arrival";
    // Selecting an index that was never added throws instead of leaving the current order in
    // place.
    EXPECT_THROW(m_kh->setIndexName("iNone"), Error);
}

TEST_F(DataSetViewTest, BookmarksSurviveSortingAndFiltering)
{
    // A case-insensitive partial key lets "GAM" match "gamma", which puts the cursor on ID 3.
    ASSERT_TRUE(m_kh->locate("MC", {Value("GAM")}, {.caseInsensitive = true, .partialKey = true}));
    const Bookmark mark = m_kh->bookmark();
    // Switching the index reorders the rows but keeps the cursor on the same record, ID 3.
    m_kh->addIndex("iQCJE", "QCJE", true);
    m_kh->setIndexName("iQCJE");
    EXPECT_EQ(m_kh->fieldByName("ID").asInteger(), 3) << "the current row stays current";
    m_kh->first();
    // The filter keeps DQID 2 (IDs 1 and 3), so the count is 2 and the QCJE sum is 10+30=40.
    m_kh->events().onFilterRecord
            = [](ClientDataSet &ds) { return ds.fieldByName("DQID").asInteger() == 2; };
    m_kh->setFiltered(true);
    EXPECT_EQ(m_kh->recordCount(), 2);
    EXPECT_DOUBLE_EQ(m_kh->sum("QCJE").toDouble(), 40.0) << "sums count the visible rows";
    ASSERT_TRUE(m_kh->bookmarkValid(mark));
    m_kh->gotoBookmark(mark);
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "gamma");
    // locate searches only the visible rows, so ID 2 (DQID 3) is not found while the filter is on.
    EXPECT_FALSE(m_kh->locate("ID", {Value(2)})) << "a filtered-out row is not found";
    m_kh->setFiltered(false);
    EXPECT_EQ(m_kh->recordCount(), 4);
    // A semicolon-separated field list matches several columns at once, here DQID 3 and MC Alpha
    // for row 2.
    EXPECT_TRUE(m_kh->locate("DQID;MC", {Value(3), Value("Alpha")}));
    EXPECT_FALSE(m_kh->locate("MC", {Value("alpha")})) << "case counts unless told otherwise";
}

TEST_F(DataSetViewTest, SumsOfSeveralFieldsCountTheVisibleRowsAsSumDoes)
{
    // Rows: ID 1..4, DQID 2,3,2,3, QCJE 10,20,30,null.
    struct Case
    {
        const char *what;
        std::function<void(ClientDataSet &)> setUp;
        std::vector<std::string> expected; // ID, DQID, QCJE
    };
    // Each case gives sums and the sum of every single field the same answer. Nulls add nothing:
    // QCJE is 10+20+30=60. Deleting ID 2 gives ID 10-2=8, DQID 10-3=7 and QCJE 60-20=40.
    const Case cases[] = {
            {"all rows", [](ClientDataSet &) {}, {"10", "10", "60"}},
            {"sorted by another column",
             [](ClientDataSet &ds) { ds.setIndexFieldNames("MC"); },
             {"10", "10", "60"}},
            {"a delete pending",
             [](ClientDataSet &ds) {
                 // ASSERT inside the lambda only returns from the lambda, so the loop still
                 // reaches the sum checks.
                 ASSERT_TRUE(ds.locate("ID", {Value(2)}));
                 ds.deleteRecord();
             },
             {"8", "7", "40"}},
            {"a change pending",
             [](ClientDataSet &ds) {
                 ASSERT_TRUE(ds.locate("ID", {Value(4)}));
                 ds.edit();
                 ds.fieldByName("QCJE").setAsFloat(2.5);
                 ds.post();
             },
             {"10", "10", "62.5"}},
            {"a row being inserted",
             [](ClientDataSet &ds) {
                 // The appended row is never posted, so its 100 is not counted and the sums stay
                 // at 60.
                 ds.append();
                 ds.fieldByName("ID").setAsInteger(9);
                 ds.fieldByName("QCJE").setAsFloat(100);
             },
             {"10", "10", "60"}},
            {"filtered",
             [](ClientDataSet &ds) {
                 // DQID 3 keeps IDs 2 and 4: ID 2+4=6, DQID 3+3=6, and QCJE 20 because row 4 holds
                 // Null.
                 ds.events().onFilterRecord
                         = [](ClientDataSet &d) { return d.fieldByName("DQID").asInteger() == 3; };
                 ds.setFiltered(true);
             },
             {"6", "6", "20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Closing and reopening drops the previous case's pending change, as the later cases'
        // totals show. Clearing events, index and filter makes every case start from the same four
        // fetched rows.
        m_kh->close();
        m_kh->events() = {};
        m_kh->setIndexFieldNames("");
        m_kh->setFiltered(false);
        m_kh->open();
        c.setUp(*m_kh);
        const std::vector<Value> sums = m_kh->sums({"ID", "DQID", "QCJE"});
        ASSERT_EQ(sums.size(), 3u);
        const char *names[] = {"ID", "DQID", "QCJE"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(sums[i].toText(), c.expected[i]) << names[i];
            EXPECT_EQ(m_kh->sum(names[i]).toText(), c.expected[i]) << names[i];
        }
        // Only the unposted append leaves the dataset editing, and it is cancelled here so the
        // next close does not meet a row still being inserted.
        if (m_kh->editing())
            m_kh->cancel();
    }
    // A floating column sums to a double and an integer column to an int, whatever their order in
    // the list.
    EXPECT_TRUE(m_kh->sums({"QCJE", "ID"}).at(0).isDouble());
    EXPECT_TRUE(m_kh->sums({"QCJE", "ID"}).at(1).isInt());
    EXPECT_THROW(m_kh->sums({"ID", "MC"}), Error) << "a text column has no sum";
}

TEST_F(DataSetViewTest, InsertGoesBeforeTheCurrentRowAndAppendAfterTheLast)
{
    // onNewRecord runs for each new row before the caller fills it, so QCJE starts at 0.0 rather
    // than Null.
    m_kh->events().onNewRecord = [](ClientDataSet &ds) { ds.fieldByName("QCJE").setValue(0.0); };
    m_kh->setRecNo(2);
    // insert places the new row at the cursor, so it becomes record 2 and pushes ID 2 down.
    m_kh->insert();
    EXPECT_EQ(m_kh->recNo(), 2);
    EXPECT_EQ(m_kh->fieldByName("QCJE").value(), Value(0.0)) << "defaults from onNewRecord";
    // A new row has no fetched value, so its old value is Null.
    EXPECT_TRUE(m_kh->fieldByName("ID").oldValue().isNull());
    m_kh->fieldByName("ID").setValue(5);
    m_kh->post();
    // append ignores the cursor and places the new row after the last one.
    m_kh->append();
    m_kh->fieldByName("ID").setValue(6);
    m_kh->post();
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{1, 5, 2, 3, 4, 6}));
}

/// Every field of every row, in the order shown.
std::vector<std::vector<Value>> everyValue(ClientDataSet &ds)
{
    // Reads fields through ds.fields() in their defined order, so rows compare equal only when
    // every column matches. The cursor is left at eof.
    std::vector<std::vector<Value>> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        rows.emplace_back();
        for (const Field *f : ds.fields())
            rows.back().push_back(f->value());
    }
    return rows;
}

TEST_F(DataSetViewTest, CalculatedFieldsFollowTheirRowsThroughEditsRevertsAndSorting)
{
    // The dataset is closed before the calculated field is added, and reopened once the
    // onCalcFields hook is set.
    m_kh->close();
    m_kh->addCalculatedField("Label", FieldType::Text, 40);
    m_kh->events().onCalcFields = [](ClientDataSet &ds) {
        ds.fieldByName("Label").setValue(ds.fieldByName("MC").asString() + "/"
                                         + ds.fieldByName("ID").asString());
    };
    m_kh->open();
    std::vector<std::string> labels;
    for (m_kh->first(); !m_kh->eof(); m_kh->next())
        labels.push_back(m_kh->fieldByName("Label").asString());
    // Row 4's Null MC reads as an empty string, giving "/4".
    EXPECT_EQ(labels, (std::vector<std::string>{"beta/1", "Alpha/2", "gamma/3", "/4"}));
    m_kh->setRecNo(3);
    // Setting a value without calling edit still starts an edit, and the calculated field is
    // recomputed in the edit buffer before post.
    m_kh->fieldByName("MC").setValue("aardvark");
    EXPECT_EQ(m_kh->fieldByName("Label").asString(), "aardvark/3") << "the edit buffer's own";
    m_kh->post();
    // Sorting on the calculated column ignores case: "/4", "aardvark/3", "Alpha/2", "beta/1".
    m_kh->setIndexFieldNames("Label");
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{4, 3, 2, 1}));
    m_kh->setRecNo(2);
    // Record 2 in this order is ID 3. Reverting it brings back "gamma", recalculates its label and
    // moves it last: 4,2,1,3.
    m_kh->revertRecord();
    EXPECT_EQ(m_kh->fieldByName("Label").asString(), "gamma/3");
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{4, 2, 1, 3}));
}

TEST_F(DataSetViewTest, RowsReadTheSameAfterChangesAreUndone)
{
    const auto fetched = everyValue(*m_kh);
    ASSERT_EQ(fetched.size(), 4u);
    // The column index of MC lets single cells be picked out of everyValue's rows.
    const std::size_t mc = std::size_t(m_kh->fieldByName("MC").index());
    m_kh->setRecNo(2);
    m_kh->fieldByName("MC").setValue("Changed");
    m_kh->fieldByName("QCJE").setValue(Value());
    m_kh->post();
    m_kh->next();
    // After next the cursor is on ID 3, which is deleted, leaving IDs 1, 2 and 4 visible.
    m_kh->deleteRecord();
    auto changed = everyValue(*m_kh);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[1][mc], Value("Changed"));
    EXPECT_EQ(changed[0], fetched[0]) << "the other rows are untouched";
    // The third visible row is now ID 4, which was the fourth fetched row.
    EXPECT_EQ(changed[2], fetched[3]);
    m_kh->setRecNo(2);
    EXPECT_EQ(m_kh->fieldByName("MC").oldValue(), fetched[1][mc]);
    // cancelUpdates undoes both the posted change and the delete, bringing back every row in its
    // fetched order.
    m_kh->cancelUpdates();
    EXPECT_EQ(everyValue(*m_kh), fetched);
    m_kh->setRecNo(1);
    m_kh->edit();
    m_kh->fieldByName("MC").setValue("Dropped");
    m_kh->cancel();
    EXPECT_EQ(everyValue(*m_kh), fetched) << "a cancelled edit leaves the row as it was";
}

TEST_F(DataSetViewTest, EventsAreSavedClearedAndRestoredAsAWhole)
{
    std::vector<std::string> calls;
    m_kh->events().beforePost = [&](ClientDataSet &) { calls.push_back("list beforePost"); };
    m_kh->events().afterScroll = [&](ClientDataSet &) { calls.push_back("list afterScroll"); };
    // The saved set holds both list hooks together, so they come back as a unit later.
    const DataSetEvents saved = SaveDataSetEvents(*m_kh);
    ClearDataSetEvents(*m_kh);
    m_kh->events().beforePost = [&](ClientDataSet &) {
        calls.push_back("form beforePost");
        throw AbortOperation(); // a required field is missing
    };
    // Setting a field puts the dataset into Edit, so the throwing beforePost runs at the next
    // post.
    m_kh->fieldByName("MC").setValue("x");
    EXPECT_THROW(m_kh->post(), AbortOperation);
    EXPECT_EQ(m_kh->state(), DataSetState::Edit) << "an aborted post keeps the edit";
    m_kh->cancel();
    // No afterScroll is logged for this move because the hooks were cleared.
    m_kh->next();
    // Restoring replaces the whole event set, so the form's throwing beforePost is gone and the
    // list hooks are back.
    RestoreDataSetEvents(*m_kh, saved);
    m_kh->next();
    m_kh->fieldByName("MC").setValue("y");
    m_kh->post();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"form beforePost", "list afterScroll", "list beforePost"}));
}

// Observer that records, in order, each notification it gets as a short text.
class Recorder : public DataSetObserver
{
public:
    void dataSetChanged(ClientDataSet &) override { log.push_back("changed"); }
    // A null field is logged as "record " with nothing after it.
    void recordChanged(ClientDataSet &, Field *f) override
    {
        log.push_back("record " + (f ? f->fieldName() : std::string()));
    }
    void scrolled(ClientDataSet &) override { log.push_back("scrolled"); }
    std::vector<std::string> log;
};

TEST_F(DataSetViewTest, ObserversHearNothingWhileControlsAreDisabled)
{
    Recorder a, b;
    m_kh->addObserver(&a);
    m_kh->addObserver(&b);
    m_kh->next();
    m_kh->fieldByName("MC").setValue("z");
    // Scrolling reports "scrolled", and setting MC reports a record change naming that field. Both
    // observers hear the same sequence.
    EXPECT_EQ(a.log, (std::vector<std::string>{"scrolled", "record MC"}));
    EXPECT_EQ(b.log, a.log);
    a.log.clear();
    // Disabling is counted, so two calls need two enableControls calls before notifications
    // resume.
    m_kh->disableControls();
    m_kh->disableControls();
    m_kh->post();
    m_kh->last();
    m_kh->enableControls();
    EXPECT_TRUE(a.log.empty()) << "still disabled once";
    m_kh->enableControls();
    // The post and the move to the last row while disabled are reported as one "changed", not as
    // separate notices.
    EXPECT_EQ(a.log, (std::vector<std::string>{"changed"}));
    // a and b are locals while m_kh belongs to the fixture and outlives them, so they are detached
    // before the test ends.
    m_kh->removeObserver(&a);
    m_kh->removeObserver(&b);
}

} // namespace
