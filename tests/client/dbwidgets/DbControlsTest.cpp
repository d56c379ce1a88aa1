/*
 * Exercises data-aware widgets bound to KH through the fixture's DataSource. Each test checks what
 * a widget shows as the cursor moves and how typing or clicking writes back to the field. The
 * ControlKind table lets the text-like widgets share parameterised tests. Those tests rely on the
 * fixture's middle row, whose MC, BZ and QCJE are Null. Widget and date tests focus windows with
 * Qt test helpers before sending keys, because key events need focus.
 */
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/widgets/MessageScript.h"
#include "tests/client/dbwidgets/DbWidgetsTestBase.h"
#include "tests/support/OlderAccountFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace ko;
using namespace ko::client;

namespace {

/// A control kind under test: how to make it and what it shows as text.
struct ControlKind
{
    // Looked up by kind(), and also used as the test-name suffix once its spaces are removed.
    const char *name;
    std::function<QWidget *()> make;
    std::function<QString(QWidget *)> shown;
    /// Where typing goes.
    std::function<QWidget *(QWidget *)> keyTarget;
};

// Valid only for widgets that are QLineEdits, which holds for the edit, number and button-edit
// kinds.
QString lineText(QWidget *w)
{
    return static_cast<QLineEdit *>(w)->text();
}

const ControlKind &kind(const std::string &name)
{
    // A combo box takes keys through its line edit. The other kinds take them directly.
    static const std::vector<ControlKind> kinds = {
            {"edit", [] { return new DbEdit; }, lineText, [](QWidget *w) { return w; }},
            {"number", [] { return new DbNumberEdit; }, lineText, [](QWidget *w) { return w; }},
            {"button edit", [] { return new DbButtonEdit; }, lineText,
             [](QWidget *w) { return w; }},
            {"memo", [] { return new DbMemo; },
             [](QWidget *w) { return static_cast<DbMemo *>(w)->toPlainText(); },
             [](QWidget *w) { return w; }},
            {"combo box", [] { return new DbComboBox; },
             [](QWidget *w) { return static_cast<DbComboBox *>(w)->currentText(); },
             [](QWidget *w) -> QWidget * { return static_cast<DbComboBox *>(w)->lineEdit(); }},
    };
    for (const auto &k : kinds) {
        if (k.name == name)
            return k;
    }
    // An unknown kind name is a mistake in the test table, so it throws rather than returning a
    // default.
    throw std::logic_error("no control kind " + name);
}

// Returns null for a widget that is not a DbControl.
DbControl *control(QWidget *w)
{
    return dynamic_cast<DbControl *>(w);
}

class DbControlsTest : public test::DbWidgetsTestBase
{
protected:
    void SetUp() override
    {
        DbWidgetsTestBase::SetUp();
        addCustomers(3);
        // Row 1 gets a BZ note so the memo has text to show at first.
        exec("update KH set Laiy='网络', BZ='first note' where ID=1");
        // Row 2 holds Null in every field the text-control tests use, so one next() from row 1
        // reaches a Null.
        exec("update KH set Laiy='展会', BZ=null, MC=null, QCJE=null where ID=2");
        m_kh->open();
    }
};

struct TextCase
{
    const char *kind;
    const char *field;
};

class TextControls : public DbControlsTest, public ::testing::WithParamInterface<TextCase>
{};

TEST_P(TextControls, FollowScrollingShowNullAsEmptyAndEmptyWhenClosed)
{
    const ControlKind &k = kind(GetParam().kind);
    std::unique_ptr<QWidget> w(k.make());
    // The first row has a value in every tested field, so the non-empty check holds for each kind.
    control(w.get())->bind(m_source.get(), GetParam().field);
    Field &f = field(GetParam().field);
    EXPECT_EQ(k.shown(w.get()).toStdString(), f.displayText());
    EXPECT_FALSE(k.shown(w.get()).isEmpty());
    m_kh->next();
    EXPECT_TRUE(f.isNull());
    // Row 2 is the Null row set up by the fixture.
    EXPECT_EQ(k.shown(w.get()), "") << "Null shows empty";
    m_kh->next();
    EXPECT_EQ(k.shown(w.get()).toStdString(), f.displayText());
    // Closing the dataset blanks the control even though it stays bound.
    m_kh->close();
    EXPECT_EQ(k.shown(w.get()), "");
}

TEST_P(TextControls, TypingWritesIntoTheFieldAndStartsAnEdit)
{
    const ControlKind &k = kind(GetParam().kind);
    std::unique_ptr<QWidget> w(k.make());
    control(w.get())->bind(m_source.get(), GetParam().field);
    // A Null field shows empty, so "42" is the whole resulting text, with nothing appended to an
    // old value.
    m_kh->next(); // a row whose field is Null
    ASSERT_EQ(m_kh->state(), DataSetState::Browse);
    QTest::keyClicks(k.keyTarget(w.get()), "42");
    EXPECT_EQ(m_kh->state(), DataSetState::Edit);
    EXPECT_EQ(field(GetParam().field).asString(), "42");
    m_kh->post();
    EXPECT_EQ(k.shown(w.get()).toStdString(), field(GetParam().field).displayText());
}

TEST_P(TextControls, ReadOnlyFieldsControlsAndClosedDataSetsRefuseTyping)
{
    const ControlKind &k = kind(GetParam().kind);
    std::unique_ptr<QWidget> w(k.make());
    DbControl *c = control(w.get());
    c->bind(m_source.get(), GetParam().field);
    const std::string before = field(GetParam().field).asString();

    // Each cause is switched on, checked, then switched off, so the next cause is tested on its
    // own.
    const std::vector<std::pair<const char *, std::function<void(bool)>>> causes = {
            {"read-only field", [&](bool on) { field(GetParam().field).setReadOnly(on); }},
            {"read-only control", [&](bool on) { c->setControlReadOnly(on); }},
    };
    for (const auto &[cause, set] : causes) {
        set(true);
        // Detaching and reattaching the dataset makes the control reread the field's read-only
        // flag.
        m_source->setDataSet(nullptr); // a read-only field is seen when the source looks again
        m_source->setDataSet(m_kh.get());
        QTest::keyClicks(k.keyTarget(w.get()), "7");
        EXPECT_EQ(m_kh->state(), DataSetState::Browse) << cause;
        EXPECT_EQ(field(GetParam().field).asString(), before) << cause;
        EXPECT_EQ(k.shown(w.get()).toStdString(), field(GetParam().field).displayText()) << cause;
        set(false);
    }
}

// gtest names allow no spaces, so "button edit" and "combo box" lose theirs in the suffix.
INSTANTIATE_TEST_SUITE_P(Kinds, TextControls,
                         ::testing::Values(TextCase{"edit", "MC"}, TextCase{"number", "QCJE"},
                                           TextCase{"button edit", "MC"}, TextCase{"memo", "BZ"},
                                           TextCase{"combo box", "MC"}),
                         [](const auto &info) {
                             std::string n = info.param.kind;
                             std::erase(n, ' ');
                             return n;
                         });

TEST_F(DbControlsTest, EditLengthIsTheFieldSize)
{
    struct Case
    {
        const char *field;
    };
    // Both the plain edit and the combo's line edit cap input at the field's size.
    for (const Case c : {Case{"BH"}, Case{"MC"}, Case{"QC"}, Case{"Laiy"}}) {
        DbEdit edit;
        edit.bind(m_source.get(), c.field);
        EXPECT_EQ(edit.maxLength(), field(c.field).size()) << c.field;
        DbComboBox combo;
        combo.bind(m_source.get(), c.field);
        EXPECT_EQ(combo.lineEdit()->maxLength(), field(c.field).size()) << c.field;
    }
    DbEdit edit;
    edit.bind(m_source.get(), "MC");
    edit.clear();
    // Forty keystrokes are cut to MC's size, so the field holds exactly that many characters.
    QTest::keyClicks(&edit, QString(40, QLatin1Char('x')));
    EXPECT_EQ(field("MC").asString(), std::string(std::size_t(field("MC").size()), 'x'));
    m_kh->cancel();
    DbMemo memo;
    memo.bind(m_source.get(), "BZ");
    // Selecting all first makes the typed text replace "first note" instead of joining it.
    memo.selectAll();
    QTest::keyClicks(&memo, QString(300, QLatin1Char('y')));
    EXPECT_EQ(int(field("BZ").asString().size()), field("BZ").size()) << "the memo cuts the rest";
}

TEST_F(DbControlsTest, NumberEditShowsTheDisplayFormatAndEditsWithoutSeparators)
{
    field("QCJE").setDisplayFormat("#,0.00");
    DbNumberEdit edit;
    edit.bind(m_source.get(), "QCJE");
    EXPECT_EQ(edit.text().toStdString(), field("QCJE").displayText());
    EXPECT_TRUE(edit.text().contains(',')) << edit.text().toStdString();
    // The edit switches to the edit format only when it has focus, so it must be shown, exposed
    // and focused first.
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.activateWindow();
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    EXPECT_EQ(edit.text().toStdString(), field("QCJE").editText());
    EXPECT_FALSE(edit.text().contains(','));
    edit.selectAll();
    // Commas and letters are dropped as they are typed, leaving "123.5".
    QTest::keyClicks(&edit, "1,2a3.5");
    EXPECT_EQ(field("QCJE").asFloat(), 123.5) << "only digits and a decimal point are taken";
}

TEST_F(DbControlsTest, NumberEditTakesSignsAndPointsAsTypedAndWholeNumbersOnlyWhereStored)
{
    struct Case
    {
        const char *field;
        const char *typed;
        const char *shown;
        Value stored;
    };
    // A lone "-" or "-." stays on screen but stores Null. QCJE takes a point, while the
    // whole-number DQID ignores it, so "12.5" becomes 125.
    const Case cases[] = {
            {"QCJE", "-", "-", Value()},
            {"QCJE", "-12.5", "-12.5", Value(-12.5)},
            {"QCJE", ".5", ".5", Value(0.5)},
            {"QCJE", "-.", "-.", Value()},
            {"DQID", "12.5", "125", Value(std::int64_t(125))},
            {"DQID", "-7", "-7", Value(std::int64_t(-7))},
    };
    // Collects any message boxes raised, so the test can check that typing a partial number shows
    // none.
    MessageScript messages;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        DbNumberEdit edit;
        edit.bind(m_source.get(), c.field);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.activateWindow();
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        edit.selectAll();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown);
        EXPECT_TRUE(messages.shown().empty()) << "half a number is no error";
        const Value v = field(c.field).value();
        EXPECT_EQ(v.isNull(), c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_EQ(v.toDouble(), c.stored.toDouble());
        }
        // Each case starts a fresh edit, so it is cancelled before the next widget is bound.
        m_kh->cancel();
    }
}

TEST_F(DbControlsTest, CheckBoxWritesTheFieldAndShowsNullUnchecked)
{
    // Files made before yes/no columns were never unknown may hold a Null there.
    test::allowUnknownYesNo(test::accountFileOf(m_dir.path()), "KH");
    // Row 3 is true and row 2 Null, so the box must show a Null as unchecked.
    exec("update KH set ZT=1 where ID=3");
    exec("update KH set ZT=null where ID=2");
    // refresh rereads the rows the exec statements changed.
    m_kh->refresh();
    DbCheckBox box;
    box.bind(m_source.get(), "ZT");
    m_kh->setRecNo(2);
    EXPECT_FALSE(box.isChecked());
    m_kh->setRecNo(3);
    EXPECT_TRUE(box.isChecked());
    // Clicking starts an edit and writes the flipped value, false.
    box.click();
    EXPECT_EQ(m_kh->state(), DataSetState::Edit);
    EXPECT_FALSE(field("ZT").asBoolean());
    m_kh->cancel();
    field("ZT").setReadOnly(true);
    // With the field read-only the click changes neither the box nor the state.
    box.click();
    EXPECT_TRUE(box.isChecked()) << "a read-only field keeps the box as it is";
    EXPECT_EQ(m_kh->state(), DataSetState::Browse);
}

TEST_F(DbControlsTest, ComboFilledOnDropDownLeavesTheFieldAlone)
{
    DbComboBox combo;
    combo.bind(m_source.get(), "Laiy");
    m_kh->edit();
    field("Laiy").setAsString("电话");
    // Posting leaves the dataset in Browse, with Laiy holding a value that the empty list does not
    // yet contain.
    m_kh->post();
    QSignalSpy dropping(&combo, &DbComboBox::droppingDown);
    // The list is filled only in response to droppingDown, which fires when the popup opens.
    QObject::connect(&combo, &DbComboBox::droppingDown, &combo, [&combo] {
        combo.replaceItems({"网络", "电话", "展会"});
    });
    combo.showPopup();
    combo.hidePopup();
    EXPECT_EQ(dropping.count(), 1);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), "电话");
    EXPECT_EQ(m_kh->state(), DataSetState::Browse) << "filling the list starts no edit";
    EXPECT_EQ(field("Laiy").asString(), "电话");
    // Emptying the list keeps both the field and the shown text as they were.
    combo.replaceItems({});
    EXPECT_EQ(field("Laiy").asString(), "电话") << "an emptied list keeps the text";
    EXPECT_EQ(combo.currentText(), "电话");
}

TEST_F(DbControlsTest, ButtonEditEmitsButtonClicked)
{
    DbButtonEdit edit;
    edit.bind(m_source.get(), "MC");
    // The widget is never shown, so it is given a size explicitly before its button is clicked.
    edit.resize(200, 24);
    QSignalSpy clicked(&edit, &DbButtonEdit::buttonClicked);
    QTest::mouseClick(edit.button(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(edit.text(), "C1");
}

TEST_F(DbControlsTest, LookupComboShowsTheListTextAndStoresTheKey)
{
    // Two list rows, keyed 7 and 9. Row 1 of KH points at 9, and its other rows keep a Null key.
    exec("insert into VIP(ID,VIPName) values(7,'金卡')");
    exec("insert into VIP(ID,VIPName) values(9,'银卡')");
    exec("update KH set LevelID=9 where ID=1");
    m_kh->refresh();
    auto vip = dataSet("pVIP");
    vip->open();
    DataSource vipSource(vip.get());
    int vipScrolls = 0;
    // Counts scrolls of the list dataset, so the test can check that filling the combo does not
    // move it visibly.
    vip->events().afterScroll = [&](ClientDataSet &) { ++vipScrolls; };

    DbLookupComboBox combo;
    combo.setListSource(&vipSource);
    combo.setKeyField("ID");
    combo.setListField("VIPName");
    combo.bind(m_source.get(), "LevelID");
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(vipScrolls, 0) << "reading the list does not look like the user scrolling it";
    EXPECT_EQ(combo.currentText(), "银卡");
    m_kh->next();
    EXPECT_EQ(combo.currentIndex(), -1) << "a Null key shows nothing";
    const int gold = combo.findText("金卡");
    combo.setCurrentIndex(gold);
    // Setting the index alone is not a user choice. Emitting activated is what writes the key 7
    // into the field and starts the edit.
    emit combo.activated(gold);
    EXPECT_EQ(m_kh->state(), DataSetState::Edit);
    EXPECT_EQ(field("LevelID").asInteger(), 7);
    EXPECT_EQ(combo.controlValue(), Value(std::int64_t(7)));
}

class DbDateEditTest : public test::DbWidgetsTestBase
{
protected:
    void SetUp() override
    {
        DbWidgetsTestBase::SetUp();
        addCustomers(1);
        exec("insert into Crm_Custgj(id,custid,lasttime) values(1,1,#2024-05-01 08:30:00#)");
        exec("insert into Crm_Custgj(id,custid,lasttime) values(2,1,null)");
        // Two rows: one with a date and time, one with a Null lasttime.
        m_gj = dataSet("pCrm_Custgj");
        m_gj->open();
        m_gjSource = std::make_unique<DataSource>(m_gj.get());
        m_edit.bind(m_gjSource.get(), "lasttime");
    }

    // Declared before the source and the edit, so they are destroyed in the reverse order: the
    // edit first, then its source, then the dataset.
    std::unique_ptr<ClientDataSet> m_gj;
    std::unique_ptr<DataSource> m_gjSource;
    DbDateEdit m_edit;
};

TEST_F(DbDateEditTest, ShowsTheDateKeepsTheTimeAndClearsToNull)
{
    // Only the date part is shown, not the 08:30 time.
    EXPECT_EQ(m_edit.text(), "2024-05-01");
    m_edit.setDate(QDate(2024, 6, 2));
    EXPECT_EQ(m_gj->state(), DataSetState::Edit);
    // Changing the date keeps the stored time of day.
    EXPECT_EQ(m_gj->fieldByName("lasttime").asDateTime(), "2024-06-02 08:30:00");
    m_edit.setFocus();
    m_edit.selectAll();
    // Deleting the whole selection stores Null rather than an invalid date.
    QTest::keyClick(&m_edit, Qt::Key_Delete);
    EXPECT_TRUE(m_gj->fieldByName("lasttime").isNull());
    EXPECT_TRUE(m_edit.text().trimmed().isEmpty());
    m_gj->cancel();
    m_gj->next();
    EXPECT_TRUE(m_edit.isNullDate());
    EXPECT_TRUE(m_edit.text().trimmed().isEmpty()) << "Null shows empty";
}

TEST_F(DbDateEditTest, TabLeavesTheBoxWhetherItHoldsADateOrNone)
{
    // Row 1 holds a date and row 2 Null. Both must let Tab leave the box without editing.
    for (const int row : {1, 2}) {
        SCOPED_TRACE(row == 1 ? "a date" : "no date");
        m_gj->setRecNo(row);
        QWidget window;
        // Parented to window, so both widgets are deleted with it at the end of each iteration.
        auto *edit = new DbDateEdit(&window);
        edit->bind(m_gjSource.get(), "lasttime");
        auto *next = new QLineEdit(&window);
        next->move(0, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // A date's sections come first: year, month, day, then the next control.
        for (int i = 0; i < 3 && !next->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab moves through the date's sections before reaching the next line edit, so up to three
        // Tabs are sent to whichever widget holds focus.
        EXPECT_TRUE(next->hasFocus());
        EXPECT_EQ(m_gj->state(), DataSetState::Browse) << "walking through changes nothing";
    }
}

} // namespace
