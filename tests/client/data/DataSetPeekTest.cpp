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
    scrolls = 0;
    const Field &mc = m_kh->fieldByName("MC");
    struct Case
    {
        int recNo;
        bool valid;
        const char *shown;
    };
    const Case cases[] = {{1, true, "客户1"},
                          {3, true, "客户3"},
                          {2, true, "客户2"},
                          {4, false, "客户2"},
                          {0, false, "客户2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recNo);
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
        ClientDataSet::Peek other(*m_kh, 2);
        EXPECT_EQ(m_kh->fieldByName("MC").asString(), "客户2");
    }
    {
        ClientDataSet::Peek same(*m_kh, 1);
        EXPECT_EQ(m_kh->fieldByName("MC").asString(), "改了");
    }
    EXPECT_EQ(m_kh->state(), DataSetState::Edit) << "peeking never posts";
    m_kh->cancel();
    EXPECT_EQ(m_kh->fieldByName("MC").asString(), "客户1");
}

TEST_F(DataSetPeekTest, LoadedVisibleCountLeavesOutDeletedRowsAndCountsAnInsertedOne)
{
    EXPECT_EQ(m_kh->loadedVisibleCount(), 3);
    m_kh->deleteRecord();
    EXPECT_EQ(m_kh->loadedVisibleCount(), 2);
    m_kh->append();
    EXPECT_EQ(m_kh->loadedVisibleCount(), 3);
    m_kh->cancel();
    EXPECT_EQ(m_kh->loadedVisibleCount(), 2);
}

} // namespace
