/*
 * Drives a DbGrid over the customer dataset from the base fixture and checks column layout,
 * display texts, packet reading, current-row tracking, title-click sorting and footer sums. Each
 * test seeds customers with addCustomers, opens m_kh, then calls show() to bind the grid to
 * m_source and put it on screen before any column is added. The helpers cell, rowPoint and
 * clickTitle read the grid's model or aim mouse events at it. Many checks run processEvents or
 * grab() first, so the grid has finished reacting to font changes, scrolls and paints before its
 * model is read.
 */
#include "client/dbwidgets/DbGrid.h"
#include "client/data/DisplayFormat.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/DbGridFooter.h"
#include "client/dbwidgets/DbGridModel.h"
#include "client/dbwidgets/GridRoutines.h"
#include "client/widgets/MessageScript.h"
#include "tests/client/dbwidgets/DbWidgetsTestBase.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace ko;
using namespace ko::client;

namespace {

// Adds one grid to the dataset fixture, plus helpers that read the grid's model or click it the
// way a user would.
class DbGridTest : public test::DbWidgetsTestBase
{
protected:
    // Binds the grid to m_source and waits until the window is exposed, so later clicks, grabs and
    // section sizes act on a laid-out widget; a failed ASSERT_TRUE here returns only from this
    // helper, not from the calling test.
    void show()
    {
        // A fixed size gives every test the same viewport, which the last-column check in the
        // width test depends on.
        m_grid.resize(640, 360);
        m_grid.setDataSource(m_source.get());
        m_grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_grid));
    }

    // DisplayRole text for a model row, the same text a painted cell shows; rows here are 0-based
    // while the dataset's recNo is 1-based, so row 1 is recNo 2.
    QString cell(int row, int column) const
    {
        return m_grid.model()->index(row, column).data().toString();
    }

    // Centre of the row's first-column cell in viewport coordinates, a point a mouse click on that
    // row can hit; it only lands on the row while that row is scrolled into view.
    QPoint rowPoint(int row) const
    {
        return m_grid.visualRect(m_grid.model()->index(row, 0)).center();
    }

    void clickTitle(int column)
    {
        QHeaderView *h = m_grid.horizontalHeader();
        // sectionViewportPosition is the section's left edge in the header viewport, so adding
        // half its size lands in the middle: a left edge of 100 and a width of 80 give x 140, with
        // y at half the header height.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                        h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    DbGrid m_grid;
};

// Widths are given for 宋体 9 pt (a Chinese character 12 px, a digit 6 px): in any other font a
// column still holds what it was sized for, unsized text columns hold their field's characters,
// and the last column fills the grid.
TEST_F(DbGridTest, WidthsFollowTheFontReallyUsed)
{
    addCustomers(3);
    m_kh->open();
    show();
    AddGridColumn(m_grid, "BH", "", 0, true);   // text 12
    AddGridColumn(m_grid, "MC", "", 120, true); // ten Chinese characters in the design font
    AddGridColumn(m_grid, "QC", "", 0, true);   // text 40
    AddGridColumn(m_grid, "DH", "", 72, true);  // twelve digits in the design font
    QHeaderView *titles = m_grid.horizontalHeader();
    // Each point size is applied and the layout is rerun with processEvents; every column must
    // then be at least as wide as its sample text measured in that same font, so widths follow the
    // font instead of staying at the design pixels.
    for (int points : {7, 9, 12, 20}) {
        SCOPED_TRACE(points);
        QFont font = m_grid.font();
        font.setPointSize(points);
        m_grid.setFont(font);
        QCoreApplication::processEvents();
        const QFontMetrics metrics(font);
        // Ten copies of one CJK ideograph stand for the ten Chinese characters MC was sized for at
        // 120 px.
        EXPECT_GE(titles->sectionSize(1), metrics.horizontalAdvance(QString(10, QChar(0x4E2D))));
        // BH was given width 0, so it falls back to its field's twelve characters, measured here
        // as twelve digits.
        EXPECT_GE(titles->sectionSize(0), metrics.horizontalAdvance(QString(12, u'0')));
        EXPECT_GE(titles->sectionSize(2), metrics.horizontalAdvance(QString(40, u'0')));
        // The last column ends where the grid's viewport does.
        EXPECT_GE(titles->sectionSize(3), metrics.horizontalAdvance(QString(12, u'0')));
        // The right edge may stop one pixel short of the viewport width and still pass, hence
        // width - 1.
        EXPECT_GE(titles->sectionViewportPosition(3) + titles->sectionSize(3),
                  m_grid.viewport()->width() - 1);
    }
}

TEST_F(DbGridTest, ColumnsHaveTitlesWidthsAndVisibility)
{
    addCustomers(3);
    m_kh->open();
    show();
    DbGridColumn *bh = AddGridColumn(m_grid, "BH", "", 0, true);
    DbGridColumn *mc = AddGridColumn(m_grid, "MC", "客户\n简称", 120, false);
    DbGridColumn *qc = AddGridColumn(m_grid, "QC", "全称", 80, true);
    // Hidden after being added: the column stays in the model, so the count is still 3, but
    // section 2 is hidden.
    qc->setVisible(false);
    ASSERT_EQ(m_grid.model()->columnCount(), 3);
    const QAbstractItemModel *model = m_grid.model();
    // BH was added with an empty title, so its header text comes from the field's display label.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(),
              field("BH").displayLabel())
            << "no title: the field's display label";
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "客户\n简称");
    // GE rather than EQ, because widths may grow with the font actually in use, as the previous
    // test checks.
    EXPECT_GE(m_grid.horizontalHeader()->sectionSize(1), 120);
    EXPECT_TRUE(m_grid.isColumnHidden(2));
    EXPECT_FALSE(m_grid.isColumnHidden(0));
    // The last argument of AddGridColumn decides read-only: true for BH, false for MC.
    EXPECT_TRUE(bh->isReadOnly());
    EXPECT_FALSE(mc->isReadOnly());
    EXPECT_GE(m_grid.horizontalHeader()->height(), 2 * m_grid.fontMetrics().height())
            << "a two-line title gets two lines";
    EXPECT_EQ(cell(1, 1), "C2");
    m_grid.clearColumns();
    const std::vector<Field *> fields = m_kh->fields();
    const auto visible = std::count_if(fields.begin(), fields.end(),
                                       [](const Field *f) { return f->visible(); });
    EXPECT_EQ(m_grid.model()->columnCount(), int(visible))
            << "without columns of its own the grid shows every visible field";
}

TEST_F(DbGridTest, DisplayTextsComeFromTheFields)
{
    addCustomers(3);
    exec("update KH set ZT=1 where ID=2");
    m_kh->open();
    // The format is set on the field after open and before any column exists; the grid is expected
    // to show the field's formatted text.
    field("QCJE").setDisplayFormat("#,0.00");
    // This text rule replaces ZT's display text: true rows show a tick, other rows an empty
    // string.
    field("ZT").setOnGetText([](const Field &f, bool) { return f.asBoolean() ? "√" : ""; });
    show();
    m_grid.addColumn("BH");
    m_grid.addColumn("QCJE");
    m_grid.addColumn("ZT");
    for (int row = 0; row < 3; ++row) {
        // Moving the dataset onto each row lets the expected text be computed from the field
        // itself, so grid and field are compared row by row.
        m_kh->setRecNo(row + 1);
        EXPECT_EQ(cell(row, 1).toStdString(),
                  DisplayFormat::formatFloat("#,0.00", field("QCJE").asFloat()));
        EXPECT_EQ(cell(row, 2), field("ZT").asBoolean() ? "√" : "");
    }
    // Row 1 is customer 2, whose QCJE is 2 × 1000.5 = 2001, shown with a thousands separator and
    // two decimals.
    EXPECT_EQ(cell(1, 1), "2,001.00");
    const auto align = m_grid.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt();
    EXPECT_TRUE(align & Qt::AlignRight) << "numbers are right-aligned";
}

TEST_F(DbGridTest, YesNoColumnsWithoutARuleShowATickBox)
{
    addCustomers(2);
    exec("update KH set ZT=0 where ID=1");
    exec("update KH set ZT=1 where ID=2");
    m_kh->open();
    show();
    // Unlike the previous test, ZT has no text rule here, so the model is expected to give empty
    // display text plus a CheckStateRole value.
    m_grid.addColumn("ZT");
    for (int row = 0; row < 2; ++row) {
        const QModelIndex at = m_grid.model()->index(row, 0);
        EXPECT_EQ(at.data(Qt::DisplayRole).toString(), "") << row;
        const QVariant state = at.data(Qt::CheckStateRole);
        ASSERT_TRUE(state.isValid()) << row;
        // Row 0 is ID 1 with ZT=0 and should be unchecked; row 1 is ID 2 with ZT=1 and should be
        // checked.
        EXPECT_EQ(state.toInt(), int(row == 1 ? Qt::Checked : Qt::Unchecked)) << row;
    }
}

TEST_F(DbGridTest, APacketThatCannotBeReadIsSaidOnceAndTheRowsReceivedStay)
{
    addCustomers(30);
    // Packets of 10 over 30 customers: opening reads rows 1–10, so scrolling to the end has to ask
    // the server for more.
    m_kh->setPacketRecords(10);
    m_kh->open();
    show();
    m_grid.addColumn("BH");
    QApplication::processEvents();
    ASSERT_EQ(m_grid.model()->rowCount(), 10);
    // With the server stopped, the next packet request fails while the 10 rows already read stay
    // in the dataset.
    m_server->stop();
    // Captures message boxes from here on; they are read back through texts() and shown().
    MessageScript messages;
    // Each of the three scrolls to the bottom would ask for the next packet, yet only one error
    // message may appear across all of them.
    for (int scroll = 0; scroll < 3; ++scroll) {
        m_grid.scrollToBottom();
        QApplication::processEvents();
    }
    ASSERT_EQ(messages.texts().size(), 1u) << "said once, not at every scroll";
    EXPECT_TRUE(messages.texts()[0].startsWith("列表的其余数据未能读取，所显示的并非全部记录。"));
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(m_grid.model()->rowCount(), 10);
    EXPECT_FALSE(cell(9, 0).isEmpty()) << "the rows received are still shown";
    EXPECT_FALSE(m_kh->allFetched());
}

TEST_F(DbGridTest, ReadsPacketsOnlyWhenScrolledToTheEnd)
{
    // 5000 customers with the fixture's 2000-row packets: opening reads 2000, then two scrolls
    // read 2000 and 1000.
    addCustomers(5000);
    m_kh->open();
    show();
    m_grid.addColumn("BH");
    m_grid.addColumn("MC");
    QApplication::processEvents();
    EXPECT_EQ(m_kh->loadedRecordCount(), 2000);
    EXPECT_EQ(m_grid.model()->rowCount(), 2000);
    // The model counts every loaded row but caches values only for the rows painted, fewer than
    // 200 in a 360 px grid.
    EXPECT_LT(m_grid.gridModel()->cachedRowCount(), 200) << "only rows in view are read";
    // Starts at 1 for the packet read on open; the cap of 10 ends the loop even if allFetched
    // never turns true.
    int packets = 1;
    while (!m_kh->allFetched() && packets < 10) {
        m_grid.scrollToBottom();
        QApplication::processEvents();
        ++packets;
        EXPECT_EQ(m_grid.model()->rowCount(), m_kh->loadedRecordCount());
    }
    // 1 + 2 scroll-triggered packets = 3, covering 2000 + 2000 + 1000 rows.
    EXPECT_EQ(packets, 3);
    EXPECT_EQ(m_grid.model()->rowCount(), 5000);
    EXPECT_EQ(cell(4999, 1), "C5000");
    EXPECT_EQ(m_kh->recNo(), 1) << "scrolling the view does not move the dataset";
}

TEST_F(DbGridTest, CurrentRowFollowsTheDataSetBothWays)
{
    addCustomers(6);
    m_kh->open();
    int scrolls = 0;
    // Counts dataset moves, so the test can tell painting apart from navigation.
    m_kh->events().afterScroll = [&](ClientDataSet &) { ++scrolls; };
    show();
    m_grid.addColumn("MC");
    QSignalSpy doubleClicked(&m_grid, &DbGrid::recordDoubleClicked);
    (void)m_grid.grab();
    EXPECT_EQ(scrolls, 0) << "painting rows moves nothing the window can see";
    EXPECT_EQ(m_kh->recNo(), 1);

    // rowPoint(3) is the fourth row, so recNo becomes 4 and exactly one scroll is counted.
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, rowPoint(3));
    EXPECT_EQ(m_kh->recNo(), 4);
    EXPECT_EQ(scrolls, 1);
    // The other direction: moving the dataset to recNo 2 makes grid row 1 current and selected.
    m_kh->setRecNo(2);
    EXPECT_EQ(m_grid.currentIndex().row(), 1);
    const auto selected = m_grid.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1) << "the whole row is selected";
    EXPECT_EQ(selected[0].row(), 1);
    // A double-click follows the press of a first click.
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, rowPoint(5));
    // Row index 5 is recNo 6; a single recordDoubleClicked emission is expected.
    QTest::mouseDClick(m_grid.viewport(), Qt::LeftButton, {}, rowPoint(5));
    EXPECT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(m_kh->recNo(), 6);
}

TEST_F(DbGridTest, EditedValuesShowInTheCurrentRow)
{
    addCustomers(3);
    m_kh->open();
    show();
    m_grid.addColumn("MC");
    DbEdit edit;
    // The edit shares m_source with the grid, so keystrokes change the same current record the
    // grid shows.
    edit.bind(m_source.get(), "MC");
    m_kh->setRecNo(2);
    (void)m_grid.grab(); // the rows in view are read while browsing
    edit.selectAll();
    // Typing puts the dataset into Edit state; the grid should show the unposted text in the
    // current row (index 1, recNo 2) while other rows keep their stored names.
    QTest::keyClicks(&edit, "N2");
    EXPECT_EQ(cell(1, 0), "N2") << "the row being edited";
    EXPECT_EQ(cell(0, 0), "C1");
    EXPECT_EQ(m_kh->state(), DataSetState::Edit);
}

TEST_F(DbGridTest, TitleClicksToggleTheSortWithMarkers)
{
    addCustomers(5);
    // Names are shuffled against ID order, so sorting by MC visibly changes the row order.
    exec("update KH set MC='b' where ID=1");
    exec("update KH set MC='d' where ID=2");
    exec("update KH set MC='a' where ID=3");
    exec("update KH set MC='e' where ID=4");
    exec("update KH set MC='c' where ID=5");
    m_kh->open();
    show();
    m_grid.setSortOnTitleClick(true);
    m_grid.addColumn("BH");
    DbGridColumn *mc = m_grid.addColumn("MC");
    QSignalSpy titles(&m_grid, &DbGrid::titleClicked);

    // Expected state after one click: an ascending sort sets indexFieldNames, a descending one
    // selects the named index iMC, and the MC column's marker follows.
    struct Step
    {
        std::string indexFieldNames;
        std::string indexName;
        DbGridColumn::SortMarker marker;
    };
    // Repeated clicks on one title alternate ascending, descending, ascending.
    const std::vector<Step> steps = {
            {"MC", "", DbGridColumn::SortMarker::Ascending},
            {"", "iMC", DbGridColumn::SortMarker::Descending},
            {"MC", "", DbGridColumn::SortMarker::Ascending},
    };
    for (const Step &s : steps) {
        clickTitle(1);
        EXPECT_EQ(m_kh->indexFieldNames(), s.indexFieldNames);
        EXPECT_EQ(m_kh->indexName(), s.indexName);
        EXPECT_EQ(mc->sortMarker(), s.marker);
        EXPECT_TRUE(m_grid.horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(m_grid.horizontalHeader()->sortIndicatorSection(), 1);
        QStringList shown;
        for (int row = 0; row < 5; ++row)
            shown << cell(row, 1);
        // A sorted copy of the shown texts, reversed for a descending step, must equal the order
        // shown.
        QStringList sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        if (s.marker == DbGridColumn::SortMarker::Descending)
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(shown, sorted);
    }
    EXPECT_EQ(titles.count(), 3);
    // Called directly rather than through a click; BH's named index iBH is selected and the header
    // indicator moves to section 0.
    ToggleGridSort(m_grid.column(0)); // another title after an ascending sort: descending
    EXPECT_EQ(m_kh->indexName(), "iBH");
    EXPECT_EQ(m_grid.column(0)->sortMarker(), DbGridColumn::SortMarker::Descending);
    EXPECT_EQ(mc->sortMarker(), DbGridColumn::SortMarker::None) << "one marker at a time";
    EXPECT_EQ(m_grid.horizontalHeader()->sortIndicatorSection(), 0);
}

TEST_F(DbGridTest, FooterShowsSumsInTheFieldFormatAndAFixedText)
{
    addCustomers(2500);
    m_kh->open();
    field("QCJE").setDisplayFormat("#,0.00");
    show();
    // setFooterText gives a fixed text; setFooterSum asks the footer to total the column's field.
    m_grid.addColumn("BH")->setFooterText("合计");
    m_grid.addColumn("MC");
    m_grid.addColumn("QCJE")->setFooterSum();
    // The footer is still hidden, so the dataset holds only the first 2000-row packet; making it
    // visible is what starts the sum.
    EXPECT_EQ(m_kh->loadedRecordCount(), 2000) << "a hidden footer sums nothing";
    m_grid.setFooterVisible(true);
    // Built the way addCustomers fills QCJE: the sum of i × 1000.5 for i = 1..2500 is 1000.5 ×
    // 3,126,250 = 3,127,813,125.
    double expected = 0;
    for (int i = 1; i <= 2500; ++i)
        expected += i * 1000.5;
    EXPECT_EQ(m_grid.footer()->text(2).toStdString(),
              DisplayFormat::formatFloat("#,0.00", expected))
            << "the sum covers every row, not only the first packet";
    EXPECT_EQ(m_grid.footer()->text(0), "合计");
    EXPECT_EQ(m_grid.footer()->text(1), "");
    EXPECT_TRUE(m_grid.footer()->isVisible());
    EXPECT_GT(m_grid.footer()->height(), 0);

    // Posting +1 on the first row must move the footer to the new total without reopening
    // anything.
    m_kh->first();
    field("QCJE").setAsFloat(field("QCJE").asFloat() + 1);
    m_kh->post();
    EXPECT_EQ(m_grid.footer()->text(2).toStdString(),
              DisplayFormat::formatFloat("#,0.00", expected + 1));
    EXPECT_TRUE(m_grid.grab().save("/tmp/dbgrid-footer.png"));
}

} // namespace
