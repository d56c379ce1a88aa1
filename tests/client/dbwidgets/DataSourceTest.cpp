/*
 * Checks that DataSource passes its dataset's notifications on as Qt signals. It also checks that
 * bound controls follow whichever dataset the source currently holds. Controls show empty text
 * when the source holds none, or when its dataset has been destroyed.
 */
#include "client/dbwidgets/DbEdit.h"
#include "tests/client/dbwidgets/DbWidgetsTestBase.h"

#include <QSignalSpy>

using namespace ko;
using namespace ko::client;

namespace {

class DataSourceTest : public test::DbWidgetsTestBase
{};

TEST_F(DataSourceTest, ReEmitsTheDataSetsNotifications)
{
    addCustomers(2);
    // The spies are attached before open so that the activation itself is counted.
    QSignalSpy active(m_source.get(), &DataSource::activeChanged);
    QSignalSpy scrolled(m_source.get(), &DataSource::scrolled);
    QSignalSpy state(m_source.get(), &DataSource::stateChanged);
    QSignalSpy record(m_source.get(), &DataSource::recordChanged);
    m_kh->open();
    EXPECT_EQ(active.count(), 1);
    m_kh->next();
    EXPECT_EQ(scrolled.count(), 1);
    field("MC").setAsString("x");
    EXPECT_EQ(m_kh->state(), DataSetState::Edit);
    // At least two state changes are expected, one from opening and one from the edit that setting
    // MC starts.
    EXPECT_GE(state.count(), 2) << "open and edit";
    ASSERT_EQ(record.count(), 1);
    EXPECT_EQ(record.at(0).at(0).value<Field *>(), &field("MC"));
}

TEST_F(DataSourceTest, ControlsFollowADataSetReplacedAtRunTime)
{
    addCustomers(2);
    // A second dataset over the same rows, moved one row on, so its MC reads C2 where m_kh reads
    // C1.
    auto other = dataSet("pKh");
    m_kh->open();
    other->open();
    other->next();
    DbEdit edit;
    edit.bind(m_source.get(), "MC");
    EXPECT_EQ(edit.text(), "C1");
    m_source->setDataSet(other.get());
    EXPECT_EQ(edit.text(), "C2");
    m_kh->next(); // the old dataset no longer drives the control
    EXPECT_EQ(edit.text(), "C2");
    // With no dataset the control clears its text and becomes read-only.
    m_source->setDataSet(nullptr);
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.isReadOnly());
}

TEST_F(DataSourceTest, ForgetsADestroyedDataSet)
{
    addCustomers(1);
    auto temporary = dataSet("pKh");
    temporary->open();
    DataSource source(temporary.get());
    DbEdit edit;
    edit.bind(&source, "MC");
    EXPECT_EQ(edit.text(), "C1");
    // Destroying the dataset while the source still points at it makes the source drop the pointer
    // and the control clear itself.
    temporary.reset();
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_EQ(edit.text(), "");
}

} // namespace
