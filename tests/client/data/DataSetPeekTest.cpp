/*
 * Tests two read-only ways of looking at a ClientDataSet. Peek shows another row's values through
 * the dataset's fields while it exists, then puts the current row back without scrolling or
 * events. Scan walks every held row, whatever the filter, fetching packets as needed and leaving
 * the current row as it was. loadedVisibleCount is also followed through a delete, an append and a
 * cancel. DataSetPeekTest opens three customers in ID order, and DataSetScanTest opens seven,
 * three per packet, with a filter that shows only odd IDs.
 */
#include "client/data/DataSetObserver.h"
#include "tests/client/data/DataSetTestBase.h"

#include <gtest/gtest.h>

using namespace ko;
using namespace ko::client;

namespace {

class DataSetPeekTest : public test::DataSetTestBase
{
protected:
    void SetUp() override
    {
        DataSetTestBase::SetUp();
        for (int i = 1; i <= 3; ++i)
            addCustomer(i, "K" + std::to_string(i), "客户" + std::to_string(i));
        m_kh->setCommandText("select * from KH order by ID");
        m_kh->open();
    }
};

TEST_F(DataSetPeekTest, ReadsOtherRowsWithoutMovingOrFiringEvents)
{
    int scrolls = 0;
    m_kh->events().afterScroll = [&](ClientDataSet &) { ++scrolls; };
    m_kh->next(); // row 2 is current
    // Reset after moving, so only scrolls caused by the peeks would be counted.
    scrolls = 0;
    const Field &mc = m_kh->fieldByName("MC");
    struct Case
    {
        int recNo;
        bool valid;
        const char *shown;
    };
    // Rows 1 to 3 exist, so those peeks are valid. 4 and 0 are out of range, so those peeks are
    // not valid and the fields keep showing the current row 2.
    const Case cases[] = {{1, true, "客户1"},
                          {3, true, "客户3"},
                          {2, true, "客户2"},
                          {4, false, "客户2"},
                          {0, false, "客户2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recNo);
        // Each Peek ends with the loop body, putting row 2 back before the next case.
        ClientDataSet::Peek peek(*m_kh, c.recNo);
        EXPECT_EQ(peek.valid(), c.valid);
        EXPECT_EQ(mc.asString(), c.shown);
    }
    EXPECT_EQ(mc.asString(), "客户2") << "the current row is back once the peek ends";
    EXPECT_EQ(m_kh->recNo(), 2);
    EXPECT_EQ(scrolls, 0);
}

TEST_F(DataSetPeekTest, WhileEditingTheCurrentRowShowsItsBufferAndOthersTheirValues)
{
    m_kh->edit();
    m_kh->fieldByName("MC").setValue(Value("改了"));
    {
        // Each peek sits in its own block, so it ends before the next one starts.
        ClientDataSet::Peek other(*m_kh, 2);
        // Another row shows its stored value, not the edit buffer.
        EXPECT_EQ(m_kh->fieldByName("MC").asString(), "客户2");
    }
    {
        ClientDataSet::Peek same(*m_kh, 1);
        // Peeking at the row being edited shows the unposted edit.
        EXPECT_EQ(m_kh->fieldByName("MC").asString(), "改了");
    }
    EXPECT_EQ(m_kh->state(), DataSetState::Edit) << "peeking never posts";
    m_kh->cancel();
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "客户1");
}

TEST_F(DataSetPeekTest, LoadedVisibleCountLeavesOutDeletedRowsAndCountsAnInsertedOne)
{
    EXPECT_EQ(m_kh->loadedVisibleCount(), 3);
    // Removing the current row lowers the count; the appended row counts before it is posted, and
    // cancelling removes it again.
    m_kh->deleteRecord();
    EXPECT_EQ(m_kh->loadedVisibleCount(), 2);
    m_kh->append();
    EXPECT_EQ(m_kh->loadedVisibleCount(), 3);
    m_kh->cancel();
    EXPECT_EQ(m_kh->loadedVisibleCount(), 2);
}

/// Seven customers read three to a packet, a filter hiding the even ones.
class DataSetScanTest : public test::DataSetTestBase
{
protected:
    void SetUp() override
    {
        DataSetTestBase::SetUp();
        for (int i = 1; i <= 7; ++i)
            addCustomer(i, "K" + std::to_string(i), "客户" + std::to_string(i));
        m_kh->setCommandText("select * from KH order by ID");
        // Three per packet leaves part of the seven rows unfetched after open.
        m_kh->setPacketRecords(3);
        // Only odd IDs pass the filter, so 1, 3, 5 and 7 are shown.
        m_kh->events().onFilterRecord
                = [](ClientDataSet &ds) { return ds.fieldByName("ID").asInteger() % 2 == 1; };
        m_kh->setFiltered(true);
        m_kh->open();
    }

    std::vector<std::string> scanned()
    {
        std::vector<std::string> names;
        ClientDataSet::Scan scan(*m_kh);
        while (scan.next())
            names.push_back(m_kh->fieldByName("MC").asString());
        return names;
    }
};

TEST_F(DataSetScanTest, ReadsEveryHeldRowWhateverTheFilterWithoutMoving)
{
    class Counter : public DataSetObserver
    {
    public:
        void scrolled(ClientDataSet &) override { ++scrolls; }
        int scrolls = 0;
    } counter;
    m_kh->addObserver(&counter);
    int scrollEvents = 0;
    m_kh->events().afterScroll = [&](ClientDataSet &) { ++scrollEvents; };
    // The filter shows 1, 3, 5 and 7, so one step from the first row lands on 3.
    m_kh->next(); // 客户3, the second row shown
    // Deleting 3 makes a row a scan must skip, while the filtered-out even rows must still be
    // scanned.
    m_kh->deleteRecord();
    const std::string current = m_kh->fieldByName("MC").asString();
    const int recNo = m_kh->recNo();
    scrollEvents = 0;
    counter.scrolls = 0;
    // At least one packet is still on the server, so the scan has to fetch it.
    ASSERT_LT(m_kh->loadedRecordCount(), 7) << "a packet is left to fetch";

    EXPECT_EQ(scanned(),
              (std::vector<std::string>{"客户1", "客户2", "客户4", "客户5", "客户6", "客户7"}));
    EXPECT_TRUE(m_kh->allFetched()) << "the last packet was fetched on the way";
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), current) << "the fields show the current row";
    EXPECT_EQ(m_kh->recNo(), recNo);
    EXPECT_TRUE(m_kh->filtered());
    // With 3 deleted, the view still shows only the filter's odd rows.
    EXPECT_EQ(m_kh->loadedVisibleCount(), 3) << "客户1, 客户5 and 客户7 shown";
    EXPECT_EQ(scrollEvents, 0);
    EXPECT_EQ(counter.scrolls, 0);
    m_kh->removeObserver(&counter);
}

TEST_F(DataSetScanTest, ShowsPendingValuesAndNothingOfAClosedDataSet)
{
    m_kh->edit();
    m_kh->fieldByName("MC").setValue(Value("改了"));
    m_kh->post();
    // The scan shows the posted edit, not the server's value.
    EXPECT_EQ(scanned().front(), "改了");
    m_kh->close();
    // A closed dataset holds no rows, so the scan yields nothing.
    EXPECT_TRUE(scanned().empty());
}

} // namespace
