/*
 * Exercises the find dialog TfrmFindPublic against a live server fixture. Each test opens the
 * dialog over a DbGrid bound to a ClientDataSet of customer rows, then either drives its controls
 * or calls search directly. It then checks the dataset's current row, the count of afterScroll
 * events and the messages recorded by a MessageScript. SetUp seeds the KH table and opens the
 * dataset, then zeroes the scroll counter so that only moves caused by the dialog are counted. The
 * last test goes through the static Find entry point, where a ModalFormScript acts as the user
 * inside the modal loop.
 */
#include "client/forms/FindPublic.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/QStringPrinter.h"
#include "tests/support/ServerFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace ko;
using namespace ko::client;

namespace {

// The information message expected whenever a search finds no row; it is compared verbatim with
// what the MessageScript records.
const QString NotFound = "数据没找到，请重新输入条件!";

// Collects every item text of a combo box in index order so that a whole list can be checked in
// one assertion; an empty box gives an empty list.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Throws instead of returning null, so a renamed or absent control fails the test with its name in
// the message rather than crashing on a dereference.
template<typename T>
T &child(const QWidget &form, const char *name)
{
    T *found = form.findChild<T *>(name);
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return *found;
}

/// A real server with nine customers K1..K9, read three to a packet in BH order, and a grid
/// over them with the columns 编号, 名称, a hidden 地址 and 全称.
class FindPublicTest : public test::ServerFixture
{
protected:
    // The names are chosen so that case, whole-value and part matching each pick different rows:
    // K1 ABC, K2 abc, K3 xabcx, K4 ABCD, K6 abc again, K8 Zed, K9 "zed tail". With three records
    // per packet, opening loads only K1..K3, so any match past K3 makes the dialog fetch further
    // packets.
    void SetUp() override
    {
        ServerFixture::SetUp();
        // Empties the table so the IDs inserted below never collide with rows left by an earlier
        // test.
        exec("delete from KH");
        const char *names[] = {"ABC", "abc", "xabcx", "ABCD", "甲", "abc", "乙", "Zed", "zed tail"};
        for (int i = 1; i <= 9; ++i) {
            const std::string n = std::to_string(i);
            // Row i gets ID i, BH "K" followed by i, the i-th name, and QC "全称" followed by i; row
            // 7 therefore holds 全称7, which the "another column" case searches for.
            exec("insert into KH(ID,BH,MC,QC) values(" + n + ",'K" + n + "','" + names[i - 1]
                 + "','全称" + n + "')");
        }
        m_kh = std::make_unique<ClientDataSet>("Kh");
        m_kh->setConnection(m_client.get());
        m_kh->setProviderName("pKh");
        m_kh->setCommandText("select * from KH order by BH");
        m_kh->setPacketRecords(3);
        // Counts every scroll of the dataset; tests expect exactly 1 when a row is found and 0
        // otherwise.
        m_kh->events().afterScroll = [this](ClientDataSet &) { ++m_scrolls; };
        m_source = std::make_unique<DataSource>(m_kh.get());
        m_grid = std::make_unique<DbGrid>();
        m_grid->setDataSource(m_source.get());
        m_grid->addColumn("BH");
        m_grid->addColumn("MC", "名称");
        // The hidden column must not be offered by the dialog, which is why the first test expects
        // only three captions.
        m_grid->addColumn("DZ")->setVisible(false);
        m_grid->addColumn("QC");
        m_kh->open();
        m_scrolls = 0; // opening moved to the first row
        m_messages = std::make_unique<MessageScript>();
    }

    void TearDown() override
    {
        // Destroys in reverse order of dependency, grid before source before dataset, so nothing
        // outlives the objects it points to; the fixture's server goes last.
        m_messages.reset();
        m_grid.reset();
        m_source.reset();
        m_kh.reset();
        ServerFixture::TearDown();
    }

    // Builds a non-modal dialog over the fixture's grid and dataset, seeds it with the start text
    // and column index, and shows it. The form stays open until the caller drops the pointer.
    std::unique_ptr<TfrmFindPublic> openDialog(const TfrmFindPublic::Search &start = {})
    {
        auto form = std::make_unique<TfrmFindPublic>(*m_grid, *m_kh);
        form->setStart(start);
        form->show();
        return form;
    }

    // The BH of the current row; tests use it to tell where the dataset points.
    std::string current() const { return m_kh->fieldByName("BH").asString(); }

    // Moves to the row with that BH and then zeroes the scroll counter, so the locate's own scroll
    // is not counted against the dialog.
    void goTo(const std::string &bh)
    {
        ASSERT_TRUE(m_kh->locate("BH", {Value(bh)}));
        m_scrolls = 0;
    }

    std::unique_ptr<ClientDataSet> m_kh;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DbGrid> m_grid;
    std::unique_ptr<MessageScript> m_messages;
    int m_scrolls = 0;
};

TEST_F(FindPublicTest, DialogOffersTheVisibleColumnsAndPreselectsTheCallersColumn)
{
    // The start pair prefills the text and selects caption index 2; the text field must hold the
    // focus.
    auto form = openDialog({"甲", 2});
    EXPECT_EQ(form->objectName(), "frmFindPublic");
    EXPECT_EQ(form->windowTitle(), "万能查找");
    EXPECT_EQ(form->minimumSize(), QSize(426, 149));
    EXPECT_EQ(form->maximumSize(), QSize(426, 149));
    // The hidden column is left out of the captions, and edtField holds the matching field names
    // in the same order while staying invisible.
    EXPECT_EQ(itemsOf(child<QComboBox>(*form, "edtCaption")),
              QStringList({"编号", "名称", "全称"}));
    EXPECT_EQ(itemsOf(child<QComboBox>(*form, "edtField")), QStringList({"BH", "MC", "QC"}));
    EXPECT_FALSE(child<QComboBox>(*form, "edtField").isVisible());
    EXPECT_EQ(itemsOf(child<QComboBox>(*form, "edtDirection")),
              QStringList({"全部数据", "当前行向下"}));
    EXPECT_EQ(child<QComboBox>(*form, "edtDirection").currentIndex(), 0);
    EXPECT_EQ(child<QCheckBox>(*form, "checkAll").text(), "全字匹配");
    EXPECT_EQ(child<QCheckBox>(*form, "chkUpCase").text(), "区分大小写");
    EXPECT_EQ(child<QPushButton>(*form, "btOk").text(), "查  找(&F)");
    EXPECT_EQ(child<QPushButton>(*form, "btReplace").text(), "下一个(&D)");
    EXPECT_EQ(child<QPushButton>(*form, "btCancel").text(), "取  消(&F)");
    EXPECT_EQ(child<QLineEdit>(*form, "edtName").text(), "甲");
    EXPECT_EQ(form->focusWidget(), &child<QLineEdit>(*form, "edtName"));

    struct Case
    {
        int start;
        int selected;
        QString field;
    };
    // A start index inside the three visible columns is selected as given; 3, which is past the
    // last column, and -1 both fall back to index 0.
    for (const Case &c :
         {Case{0, 0, "BH"}, Case{2, 2, "QC"}, Case{3, 0, "BH"}, Case{-1, 0, "BH"}}) {
        SCOPED_TRACE(c.start);
        auto f = openDialog({"", c.start});
        EXPECT_EQ(child<QComboBox>(*f, "edtCaption").currentIndex(), c.selected);
        EXPECT_EQ(child<QComboBox>(*f, "edtField").currentText(), c.field);
    }
}

TEST_F(FindPublicTest, SearchesByDirectionMatchingAndCase)
{
    // Ok stands for the find button btOk, and Next for btReplace, which searches onward.
    enum Button { Ok, Next };
    struct Case
    {
        const char *what;
        std::string from;
        QString text;
        int column;
        int direction;
        bool whole, caseSensitive;
        Button button;
        std::string found; // empty: nothing found
    };
    // Trace of "down from the row after the current one": from K2 with direction 1 the search
    // begins at K3, where xabcx holds abc ignoring case. Trace of "next ignores the direction":
    // from K4 with direction 0, Next still starts after K4 and reaches K6, not K1.
    const Case cases[] = {
            {"all rows start at the top", "K6", "abc", 1, 0, false, false, Ok, "K1"},
            {"a case-sensitive part", "K1", "abc", 1, 0, false, true, Ok, "K2"},
            {"down from the row after the current one", "K2", "abc", 1, 1, false, false, Ok, "K3"},
            {"down, case-sensitive", "K2", "ABC", 1, 1, false, true, Ok, "K4"},
            {"down does not wrap", "K7", "abc", 1, 1, false, false, Ok, ""},
            {"next ignores the direction", "K4", "abc", 1, 0, false, false, Next, "K6"},
            {"next does not wrap", "K6", "abc", 1, 0, false, false, Next, ""},
            {"whole value in any case", "K9", "abc", 1, 0, true, false, Ok, "K1"},
            {"whole value in any case, longer", "K1", "abcd", 1, 0, true, false, Ok, "K4"},
            {"whole value in the same case", "K1", "abcd", 1, 0, true, true, Ok, ""},
            {"a part is no whole value", "K1", "ab", 1, 0, true, false, Ok, ""},
            {"another column", "K1", "全称7", 2, 0, true, false, Ok, "K7"},
            {"the first column", "K1", "k8", 0, 0, false, false, Ok, "K8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        goTo(c.from);
        m_messages.reset(); // scripts stack: the old one goes first
        m_messages = std::make_unique<MessageScript>();
        auto form = openDialog({"", c.column});
        child<QLineEdit>(*form, "edtName").setText(c.text);
        child<QComboBox>(*form, "edtDirection").setCurrentIndex(c.direction);
        child<QCheckBox>(*form, "checkAll").setChecked(c.whole);
        child<QCheckBox>(*form, "chkUpCase").setChecked(c.caseSensitive);
        child<QPushButton>(*form, c.button == Ok ? "btOk" : "btReplace").click();

        // An empty expectation means the dataset must stay on the row it started from.
        const bool found = !c.found.empty();
        EXPECT_EQ(current(), found ? c.found : c.from);
        EXPECT_EQ(m_scrolls, found ? 1 : 0) << "only the row found scrolls";
        EXPECT_FALSE(m_kh->controlsDisabled());
        if (found) {
            EXPECT_TRUE(m_messages->shown().empty());
        } else {
            ASSERT_EQ(m_messages->shown().size(), 1u);
            EXPECT_EQ(m_messages->shown()[0].text, NotFound);
            EXPECT_EQ(m_messages->shown()[0].icon, MessageIcon::Information);
        }
        // Only a match found through Ok closes and accepts the dialog; Next keeps it open even
        // after a match, and a failed search leaves it open with result Rejected.
        const bool closes = found && c.button == Ok;
        EXPECT_EQ(form->isVisible(), !closes);
        EXPECT_EQ(form->result(), closes ? QDialog::Accepted : QDialog::Rejected);
        // Every search run, found or not, is remembered with its text and column.
        EXPECT_EQ(form->lastSearch().text, c.text);
        EXPECT_EQ(form->lastSearch().column, c.column);
    }
}

TEST_F(FindPublicTest, EmptyTextDoesNothing)
{
    goTo("K3");
    auto form = openDialog({"", 1});
    // Switching to column 2 lets the check below prove that no search was recorded, since
    // lastSearch keeps the start column 1.
    child<QComboBox>(*form, "edtCaption").setCurrentIndex(2);
    for (const char *button : {"btOk", "btReplace"})
        child<QPushButton>(*form, button).click();
    // Return in the text field is a third way to search, and it is ignored too while the text is
    // empty.
    QTest::keyClick(&child<QLineEdit>(*form, "edtName"), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(current(), "K3");
    EXPECT_EQ(m_scrolls, 0);
    EXPECT_TRUE(m_messages->shown().empty());
    EXPECT_EQ(form->lastSearch().column, 1) << "no search, nothing remembered";
}

TEST_F(FindPublicTest, SearchReadsFurtherPacketsAndScrollsOnlyToTheMatch)
{
    // Only the first packet, K1..K3, is loaded before the search.
    ASSERT_EQ(m_kh->loadedRecordCount(), 3);
    auto form = openDialog({"TAIL", 1});
    // Counts refreshes of the data source while the search reads further packets.
    QSignalSpy shown(m_source.get(), &DataSource::dataSetChanged);
    // TAIL matches "zed tail" ignoring case only at K9, so all three packets must be read before
    // the match.
    ASSERT_TRUE(form->search(false));
    EXPECT_EQ(current(), "K9");
    EXPECT_EQ(m_kh->recNo(), 9);
    EXPECT_EQ(m_scrolls, 1);
    EXPECT_EQ(shown.count(), 1) << "the display catches up once, not per packet";

    // Nothing found: every packet was read and the list stays on its row.
    m_kh->close();
    // Reopening returns to one loaded packet positioned on row 1 before a search that matches
    // nothing.
    m_kh->open();
    m_scrolls = 0;
    m_messages.reset();
    m_messages = std::make_unique<MessageScript>();
    child<QLineEdit>(*form, "edtName").setText("丙");
    EXPECT_FALSE(form->search(false));
    EXPECT_TRUE(m_kh->allFetched());
    EXPECT_EQ(m_kh->loadedRecordCount(), 9);
    EXPECT_EQ(m_kh->recNo(), 1);
    EXPECT_EQ(m_scrolls, 0);
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{NotFound});
}

TEST_F(FindPublicTest, DisplayResumesWhenReadingAPacketFails)
{
    auto form = openDialog({"tail", 1});
    // Stopping the server makes the next packet fetch fail, because "tail" occurs only at K9,
    // beyond the loaded packet.
    m_server->stop();
    EXPECT_ANY_THROW(form->search(false));
    // Even when the fetch throws, the dataset's controls are enabled again and the current row has
    // not moved.
    EXPECT_FALSE(m_kh->controlsDisabled());
    EXPECT_EQ(m_kh->recNo(), 1);
    EXPECT_EQ(m_scrolls, 0);
}

TEST_F(FindPublicTest, FindShowsTheDialogModallyAndHandsBackTheLastSearch)
{
    // act runs inside the modal dialog; cancelledByScript counts the dialogs the script had to
    // cancel because the action left them open.
    struct Case
    {
        const char *what;
        std::function<void(QDialog &)> act;
        TfrmFindPublic::Search result;
        std::string row;
        int cancelledByScript;
    };
    const Case cases[] = {
            {"Enter in the text searches and closes",
             [](QDialog &form) {
                 auto &name = child<QLineEdit>(form, "edtName");
                 EXPECT_EQ(form.focusWidget(), &name);
                 name.setText("zed");
                 QTest::keyClick(&name, Qt::Key_Return);
             },
             {"zed", 1},
             "K8",
             0},
            {"Enter with an empty text does nothing",
             [](QDialog &form) {
                 QTest::keyClick(&child<QLineEdit>(form, "edtName"), Qt::Key_Return);
             },
             {"", 1},
             "K1",
             1},
            {"next twice, then cancel",
             [](QDialog &form) {
                 child<QLineEdit>(form, "edtName").setText("abc");
                 child<QPushButton>(form, "btReplace").click();
                 child<QPushButton>(form, "btReplace").click();
                 child<QPushButton>(form, "btCancel").click();
             },
             {"abc", 1},
             "K3",
             0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        goTo("K1");
        ModalFormScript script(c.act);
        // Find shows the dialog modally from the start pair and returns the last search made. The
        // script identifies the form by its object name.
        const TfrmFindPublic::Search result = TfrmFindPublic::Find(*m_grid, *m_kh, {"", 1});
        EXPECT_EQ(script.shown(), std::vector<QString>{"frmFindPublic"});
        EXPECT_EQ(script.cancelled(), c.cancelledByScript);
        EXPECT_EQ(result.text, c.result.text);
        EXPECT_EQ(result.column, c.result.column);
        EXPECT_EQ(current(), c.row);
        // None of the cases leads to a not-found message.
        EXPECT_TRUE(m_messages->shown().empty());
    }
}

} // namespace
