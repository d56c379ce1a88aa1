/*
 * Checks that a ClientDataSet keeps its shown rows right under sorting, descending order,
 * filtering and packets merged into a sorted view. The rows are edited, inserted, deleted,
 * applied, reverted and cancelled. shown lists the visible IDs through Peek without moving, so
 * checking never changes what is checked. DeleteNewRowTest posts a new row and deletes it before
 * applying, then expects the earlier view, a neighbour as current and nothing sent. ViewUpkeepTest
 * compares the view after each change with one rebuilt by setting the index again. PackedRowsTest
 * checks that reopened and applied rows read their own cells.
 */
#include "tests/client/data/DataSetTestBase.h"

#include <gmock/gmock.h>

#include <ostream>

using namespace ko;
using namespace ko::client;

namespace {

using Ids = std::vector<std::int64_t>;

/// The IDs of the rows shown, read without moving.
Ids shown(ClientDataSet &ds)
{
    Ids out;
    const Field &id = ds.fieldByName("ID");
    for (int r = 1; r <= ds.loadedVisibleCount(); ++r) {
        ClientDataSet::Peek peek(ds, r);
        // A null ID is listed as 0.
        out.push_back(id.isNull() ? 0 : id.asInteger());
    }
    return out;
}

std::int64_t currentId(ClientDataSet &ds)
{
    // recNo 0 means there is no current row, which is also reported as 0.
    return ds.recNo() == 0 ? 0 : ds.fieldByName("ID").asInteger();
}

// --- a new row deleted before it was applied ----------------------------------------------------

struct DeleteCase
{
    const char *name;
    const char *index;  ///< "" unsorted
    bool descending;    ///< of the index on `index`
    int onlyRegion;     ///< 0: no filter, else only customers of this region are shown
    int insertAt;       ///< recNo to insert before, 0: append
    int region;         ///< of the new row
    const char *mc;     ///< of the new row
    Ids shownAfterPost; ///< where the new row (5) is shown
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeleteNewRowTest : public test::DataSetTestBase,
                         public ::testing::WithParamInterface<DeleteCase>
{
protected:
    void SetUp() override
    {
        DataSetTestBase::SetUp();
        addCustomer(1, "K1", "beta", 2);
        addCustomer(2, "K2", "Alpha", 3);
        addCustomer(3, "K3", "gamma", 2);
        addCustomer(4, "K4", "x", 3);
        // With MC null, row 4 sorts first ascending and last descending.
        exec("update KH set MC=null where ID=4");
    }
};

TEST_P(DeleteNewRowTest, TheRowGoesAloneAndNothingIsSent)
{
    const DeleteCase &c = GetParam();
    // An empty index name keeps arrival order.
    if (*c.index) {
        m_kh->addIndex("iCase", c.index, c.descending);
        m_kh->setIndexName("iCase");
    }
    if (c.onlyRegion) {
        m_kh->events().onFilterRecord = [region = c.onlyRegion](ClientDataSet &ds) {
            return ds.fieldByName("DQID").asInteger() == region;
        };
        m_kh->setFiltered(true);
    }
    m_kh->open();
    const Ids before = shown(*m_kh);
    // A nonzero insertAt inserts before that shown row; zero appends at the end.
    if (c.insertAt) {
        m_kh->setRecNo(c.insertAt);
        m_kh->insert();
    } else {
        m_kh->append();
    }
    m_kh->fieldByName("ID").setValue(5);
    m_kh->fieldByName("BH").setValue("K5");
    m_kh->fieldByName("MC").setValue(c.mc);
    m_kh->fieldByName("DQID").setValue(c.region);
    m_kh->post();
    ASSERT_EQ(shown(*m_kh), c.shownAfterPost);
    ASSERT_EQ(currentId(*m_kh), 5);
    // The new row's position in the expected view, used to work out which neighbour becomes
    // current.
    const auto at = std::size_t(std::find(c.shownAfterPost.begin(), c.shownAfterPost.end(), 5)
                                - c.shownAfterPost.begin());

    m_kh->deleteRecord();

    EXPECT_EQ(shown(*m_kh), before) << "only the new row goes";
    // In "Middle", 5 is at position 2 of {1,2,5,3,4}, so 3 becomes current. In "Last" nothing
    // follows, so the previous row, 4, does. In "Only" there is no row, so the result is 0.
    const std::int64_t next = at + 1 < c.shownAfterPost.size() ? c.shownAfterPost[at + 1]
                              : at > 0                         ? c.shownAfterPost[at - 1]
                                                               : 0;
    EXPECT_EQ(currentId(*m_kh), next) << "the row after it becomes current, else the one before";
    EXPECT_EQ(m_kh->isEmpty(), before.empty());
    EXPECT_EQ(m_kh->changeCount(), 0);
    // The four server rows are still loaded, and only the new row is gone.
    EXPECT_EQ(m_kh->loadedRecordCount(), 4);
    EXPECT_EQ(m_kh->applyUpdates(0), 0);
    EXPECT_EQ(serverValue("select count(*) from KH"), Value(4)) << "nothing was sent";
    // With filter and index removed, every loaded row shows in arrival order.
    m_kh->setFiltered(false);
    m_kh->setIndexName("");
    EXPECT_EQ(shown(*m_kh), (Ids{1, 2, 3, 4}));
}

// Unsorted the rows show as 1 2 3 4; by MC ascending 4 (Null) 2 1 3, descending 3 1 2 4.
INSTANTIATE_TEST_SUITE_P(
        Cases, DeleteNewRowTest,
        ::testing::Values(DeleteCase{"First", "", false, 0, 1, 2, "n", {5, 1, 2, 3, 4}},
                          DeleteCase{"Middle", "", false, 0, 3, 2, "n", {1, 2, 5, 3, 4}},
                          DeleteCase{"Last", "", false, 0, 0, 2, "n", {1, 2, 3, 4, 5}},
                          DeleteCase{"Only", "", false, 9, 0, 9, "n", {5}},
                          DeleteCase{"SortedFirst", "MC", true, 0, 2, 2, "zeta", {5, 3, 1, 2, 4}},
                          DeleteCase{"SortedMiddle", "MC", false, 0, 1, 2, "b", {4, 2, 5, 1, 3}},
                          DeleteCase{"SortedLast", "MC", false, 0, 1, 2, "zeta", {4, 2, 1, 3, 5}},
                          DeleteCase{"FilteredMiddle", "", false, 2, 2, 2, "n", {1, 5, 3}},
                          DeleteCase{"FilteredLast", "", false, 3, 0, 3, "n", {2, 4, 5}},
                          DeleteCase{"SortedFilteredLast", "MC", false, 3, 1, 3, "zeta", {4, 2, 5}},
                          DeleteCase{"SortedFilteredOnly", "MC", false, 9, 0, 9, "n", {5}}),
        [](const auto &info) { return std::string(info.param.name); });

// --- the view kept up row by row ----------------------------------------------------------------

struct UpkeepCase
{
    const char *name;
    const char *index; ///< "" unsorted
    bool descending;
    bool filtered; ///< only region 2
};

void PrintTo(const UpkeepCase &c, std::ostream *os)
{
    *os << c.name;
}

class ViewUpkeepTest : public test::DataSetTestBase,
                       public ::testing::WithParamInterface<UpkeepCase>
{
protected:
    void SetUp() override
    {
        DataSetTestBase::SetUp();
        // Names with ties, Nulls and letter case; three packets of five.
        const char *names[] = {"delta", "Alpha", "delta", nullptr, "echo",  "bravo",
                               "ALPHA", "kilo",  nullptr, "delta", "hotel", "Golf"};
        for (int i = 1; i <= 12; ++i) {
            // IDs 3, 6, 9 and 12 go to region 3, so the filter on region 2 leaves 8 of the 12.
            addCustomer(i, "K" + std::to_string(i), names[i - 1] ? names[i - 1] : "x",
                        i % 3 ? 2 : 3);
            if (!names[i - 1])
                exec("update KH set MC=null where ID=" + std::to_string(i));
        }
        // Five per packet makes three packets of the twelve rows.
        m_kh->setPacketRecords(5);
    }

    /// What a view rebuilt from every row shows; the current row stays current.
    Ids rebuilt()
    {
        const std::int64_t current = currentId(*m_kh);
        // Setting the index again, or clearing the index fields when there is none, makes the
        // dataset build its view from every row.
        if (m_kh->indexName().empty())
            m_kh->setIndexFieldNames("");
        else
            m_kh->setIndexName(m_kh->indexName());
        EXPECT_EQ(currentId(*m_kh), current) << "the current row is where a rebuild puts it";
        return shown(*m_kh);
    }

    void setMc(int recNo, const Value &mc)
    {
        m_kh->setRecNo(recNo);
        m_kh->edit();
        m_kh->fieldByName("MC").setValue(mc);
        m_kh->post();
    }
};

TEST_P(ViewUpkeepTest, EachChangeLeavesTheViewAsARebuildWould)
{
    const UpkeepCase &c = GetParam();
    if (*c.index) {
        m_kh->addIndex("iCase", c.index, c.descending);
        m_kh->setIndexName("iCase");
    }
    m_kh->events().onFilterRecord
            = [](ClientDataSet &ds) { return ds.fieldByName("DQID").asInteger() == 2; };
    m_kh->setFiltered(c.filtered);
    // Packets arrive one by one, so a sorted view has to merge each later packet into the order it
    // already has.
    m_kh->open(); // sorted: the later packets merge into the first
    // Every packet is loaded first, so the checks compare complete views.
    m_kh->fetchAll();
    ASSERT_EQ(m_kh->recordCount(), c.filtered ? 8 : 12);
    int step = 0;
    auto check = [&] {
        SCOPED_TRACE("step " + std::to_string(++step));
        const Ids kept = shown(*m_kh);
        EXPECT_EQ(kept, rebuilt());
    };
    check();

    // Row 2 edited to "zulu".
    setMc(2, "zulu"); // moves to an end when sorted
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "zulu") << "the edited row stays current";
    check();
    // "alpha" differs only in letter case from "Alpha" and "ALPHA".
    setMc(5, "alpha"); // a tie with two others
    check();
    setMc(3, Value());
    check();

    // Inserts before shown row 4; the name "Delta" differs only in case from the existing "delta"
    // rows.
    m_kh->setRecNo(4);
    m_kh->insert();
    m_kh->fieldByName("ID").setValue(101);
    m_kh->fieldByName("BH").setValue("K101");
    m_kh->fieldByName("MC").setValue("Delta");
    m_kh->fieldByName("DQID").setValue(2);
    m_kh->post();
    EXPECT_EQ(currentId(*m_kh), 101);
    check();
    m_kh->append();
    m_kh->fieldByName("ID").setValue(102);
    m_kh->fieldByName("BH").setValue("K102");
    m_kh->fieldByName("MC").setValue("bravo");
    m_kh->fieldByName("DQID").setValue(2);
    m_kh->post();
    check();

    m_kh->setRecNo(6);
    m_kh->deleteRecord();
    check();
    m_kh->setRecNo(1);
    // Row 1 moves to region 3, so a filtered view must drop it once it is posted.
    m_kh->fieldByName("DQID").setValue(3); // leaves a filtered view
    m_kh->post();
    check();

    // With -1 the apply goes through every pending change, and none fails.
    ASSERT_EQ(m_kh->applyUpdates(-1), 0);
    EXPECT_EQ(m_kh->changeCount(), 0);
    check();

    setMc(2, "yankee");
    // revertRecord drops the unapplied edit to the current row.
    m_kh->revertRecord();
    check();
    setMc(3, "aaa");
    m_kh->setRecNo(1);
    m_kh->deleteRecord();
    // cancelUpdates undoes both the edit and the delete.
    m_kh->cancelUpdates();
    check();
    // Unfiltered: 12 + 2 inserted - 1 deleted = 13. Filtered: 8 + 2 - 1 - 1 moved out of region 2
    // = 8.
    EXPECT_EQ(m_kh->recordCount(), c.filtered ? 8 : 13);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewUpkeepTest,
                         ::testing::Values(UpkeepCase{"ArrivalOrder", "", false, false},
                                           UpkeepCase{"ArrivalOrderFiltered", "", false, true},
                                           UpkeepCase{"Sorted", "MC", false, false},
                                           UpkeepCase{"SortedDescending", "MC", true, false},
                                           UpkeepCase{"SortedFiltered", "MC", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- reading packed rows ------------------------------------------------------------------------

class PackedRowsTest : public test::DataSetTestBase
{};

TEST_F(PackedRowsTest, RowsOfANewOpenAreNeverReadWithTheCellsOfTheLast)
{
    // Rows of the same length whose cells split differently: only the cells' bounds tell them
    // apart once the second open stores its rows where the first one did.
    addCustomer(1, "K1", "Alpha");
    addCustomer(2, "K2", "Bravo");
    m_kh->open();
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "Alpha");
    // "K1"+"Alpha" and "K1xy"+"Alp" are both 7 characters, so only where the cells split tells the
    // rows apart.
    exec("update KH set BH='K1xy', MC='Alp' where ID=1");
    m_kh->close();
    m_kh->open();
    EXPECT_EQ(m_kh->fieldByName("BH").asString(), "K1xy");
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "Alp");
    exec("update KH set BH='K1', MC='Alpha' where ID=1");
    // refresh reads the row again and must use the new bounds too.
    m_kh->refresh();
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "Alpha");
    EXPECT_EQ(m_kh->fieldByName("BH").asString(), "K1");
}

TEST_F(PackedRowsTest, AnAppliedRowReadsItsNewValuesAndItsNeighboursTheirOwn)
{
    addCustomer(1, "K1", "Alpha");
    addCustomer(2, "K2", "Bravo");
    m_kh->open();
    const Field &mc = m_kh->fieldByName("MC");
    m_kh->setRecNo(2);
    EXPECT_EQ(mc.asString(), "Bravo");
    m_kh->fieldByName("MC").setValue("Bravo Two");
    m_kh->post();
    // After the apply, row 2 holds the server's refreshed values.
    ASSERT_EQ(m_kh->applyUpdates(0), 0);
    // Reading row 1 then row 2 twice checks that each row keeps its own cells after row 2 was
    // rewritten.
    for (int round = 0; round < 2; ++round) { // row 1 and row 2 read in turn
        m_kh->setRecNo(1);
        EXPECT_EQ(mc.asString(), "Alpha");
        EXPECT_EQ(m_kh->fieldByName("BH").asString(), "K1");
        m_kh->setRecNo(2);
        EXPECT_EQ(mc.asString(), "Bravo Two");
        EXPECT_EQ(m_kh->fieldByName("BH").asString(), "K2");
    }
}

} // namespace
