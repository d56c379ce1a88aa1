/*
 * Drives the shared edit window through a small subclass bound to the customer dataset against a
 * real server. It checks how new records are numbered, saving, required fields, duplicates, moving
 * between records, closing, keys, field widths and parameters. TestCustomerEdit builds a few
 * controls on the base's first page and a second page, and counts how often its overridden hooks
 * run. Each test opens the window modally through run, where a ModalFormScript performs the
 * scripted steps once the dialog is shown. Afterwards it checks the server's rows with serverText
 * and the client dataset's state and pending changes, while MessageScript records and answers the
 * message boxes.
 */
#include "client/forms/TProcAllButtonObj.h"
#include "client/forms/TfrmComEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "shared/sql/SqlLiterals.h"
#include "tests/client/QStringPrinter.h"
#include "tests/support/ServerFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace ko;
using namespace ko::client;

namespace {

/// A customer window as small as shows the base at work: number, short name, full name, region,
/// credit limit and source on the first page, remarks on a second one.
class TestCustomerEdit : public TfrmComEdit
{
public:
    // Sets the table name and the semicolon-separated required fields that the base checks on
    // save, and binds every control to the given source. The object names matter: the base focuses
    // the control of a missing field by its name, and the KHLY name chooses the combo's list.
    explicit TestCustomerEdit(DataSource &source)
    {
        setObjectName("frmTestCustomerEdit");
        setWindowTitle("frmTestCustomerEdit");
        TableName = "KH";
        NotNullFields = "BH;MC;DQID";
        setClientSize(520, 250);
        // The number box comes from the base, and binding it to BH ties the base to this source's
        // dataset.
        RzDBEdit_ID->bind(&source, "BH");
        label("编号", 14);
        Name = edit<DbEdit>("RzDBEdit_Name", source, "MC", "简称", 44);
        Full = edit<DbEdit>("RzDBEdit_QC", source, "QC", "全称", 74);
        Region = edit<DbNumberEdit>("RzDBEdit_DQID", source, "DQID", "所属地区", 104);
        Source = edit<DbComboBox>("KHLY", source, "Laiy", "客户来源", 134);
        Contact = edit<DbButtonEdit>("RzDBButtonEdit_LXR", source, "LXR", "联系人", 164);
        // Counts look-up requests so the key tests can tell which keys open the look-up.
        connect(Contact, &DbButtonEdit::buttonClicked, this, [this] { ++picks; });
        // Binds the same DQID field as Region, showing the region's MC from the Dq list while the
        // number edit shows its ID.
        Lookup = edit<DbLookupComboBox>("RzDBLookupComboBox_DQ", source, "DQID", "地区", 194);
        Lookup->setListSource(&Data().dataSource("sDq"));
        Lookup->setKeyField("ID");
        Lookup->setListField("MC");
        // A second tab holds the remarks, so a failed required field there shows the base
        // switching pages.
        auto *page = new QWidget;
        page->setObjectName("TabSheet_Bank");
        RzPageClient->addTab(page, "银行信息");
        Remarks = new DbMemo(page);
        Remarks->setObjectName("RzDBMemo_BZ");
        Remarks->setGeometry(10, 10, 300, 80);
        Remarks->bind(&source, "BZ");
    }

    DbEdit *Name;
    DbEdit *Full;
    DbNumberEdit *Region;
    DbComboBox *Source;
    DbButtonEdit *Contact;
    DbLookupComboBox *Lookup;
    DbMemo *Remarks;
    // Counters raised by the overridden hooks below, so tests can check whether and how often the
    // base called each one.
    int afterApplyRuns = 0;
    int dataChanges = 0;
    int picks = 0;
    int dropDowns = 0;
    // The EditMode seen when the window was shown, checked after ShowEdit returns.
    QString modeSeen;

protected:
    void FormShow() override
    {
        // Records the mode before the base runs its own show steps.
        modeSeen = EditMode;
        TfrmComEdit::FormShow();
    }
    void SetDuplicateValue() override
    {
        const ClientDataSet &ds = *EditDataSet;
        // The rule is a bracketed caption, a bar and a query, and the caption comes back in the
        // refusal message. Excluding the record's own ID lets a record keep its own name when
        // modified, and quoteText turns a name with a quote into a valid literal.
        DuplicateValue = QString::fromStdString("【客户简称】|select MC from KH where  MC= "
                                                + sql::quoteText(ds.fieldByName("MC").asString())
                                                + " and id <> " + ds.fieldByName("ID").asString());
    }
    void MyAfterApplyUpdates() override { ++afterApplyRuns; }
    void sDataChange(Field *) override { ++dataChanges; }
    void comboDroppingDown(DbComboBox &combo) override
    {
        // Counts the drop before handing it to the base, which passes it on to the shared look-up
        // handler.
        ++dropDowns;
        TfrmComEdit::comboDroppingDown(combo);
    }

private:
    void label(const char *text, int top)
    {
        auto *l = new QLabel(QString::fromUtf8(text), TabSheet_JBXX);
        l->setGeometry(12, top + 3, 56, 18);
    }
    // Adds a caption label and a control of the given type on the first page at a fixed left edge
    // and size, names it and binds it; the page owns the control as its Qt parent.
    template<typename Control>
    Control *edit(const char *name, DataSource &source, const char *field, const char *caption,
                  int top)
    {
        label(caption, top);
        auto *c = new Control(TabSheet_JBXX);
        c->setObjectName(name);
        c->setGeometry(72, top, 200, 22);
        c->bind(&source, field);
        return c;
    }
};

/// A real server with three customers (IDs 1, 2 and 41; one short name with a quote) and the
/// data module's customer list open on them in number order.
class ComEditTest : public test::ServerFixture
{
protected:
    void SetUp() override
    {
        // Connects a fresh data module to the test server, replaces KH with three customers and
        // opens the list ordered by BH, so first, next and last are IDs 1, 2 and 41; Dq is opened
        // for the region look-up.
        ServerFixture::SetUp();
        m_data = std::make_unique<TData>();
        m_data->cn().connect("127.0.0.1", m_server->port());
        // ConnectAct gives 0 on success, and the ASSERT ends SetUp early if the connection fails.
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        exec("delete from KH");
        exec("insert into KH(ID,BH,MC,QC,DQID) values(1,'0001','甲','甲公司',1)");
        // The doubled quote stores a single one, giving the duplicate and quoting cases a name
        // with a quote to match.
        exec("insert into KH(ID,BH,MC,QC,DQID) values(2,'0002','O''Neil','O''Neil Ltd',1)");
        exec("insert into KH(ID,BH,MC,QC,DQID) values(41,'0041','乙','乙公司',2)");
        kh().setCommandText("select * from KH order by BH");
        kh().open();
        m_data->dataSet("Dq").open();
        // Records the boxes in tests that make no script of their own; those tests expect it to
        // stay empty.
        m_messages = std::make_unique<MessageScript>();
    }
    void TearDown() override
    {
        // Torn down in the reverse order of creation, before the server stops.
        m_messages.reset();
        m_data.reset();
        ServerFixture::TearDown();
    }

    ClientDataSet &kh() { return m_data->Kh(); }
    DataSource &source() { return m_data->dataSource("sKh"); }

    /// Opens `form` in `mode` and runs `act` in it once it is on screen; the result of ShowEdit.
    int run(TfrmComEdit &form, const QString &mode, const std::function<void()> &act)
    {
        // The script must exist before ShowEdit, which blocks until the window closes; act runs
        // inside that modal loop.
        ModalFormScript script([&](QDialog &) { act(); });
        return form.ShowEdit(mode);
    }

    /// Types `text` over the whole content of `w`, as a user would (Chinese included).
    static void type(QWidget *w, const QString &text)
    {
        // Ctrl+A selects everything so the typed text replaces it, and an empty text is typed as
        // Delete. ASCII is sent as key codes and other characters as text-only key events, so
        // Chinese arrives as typed input.
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Delete);
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(w, char(c.unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), {});
                QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), {});
            }
        }
    }

    std::string serverText(const std::string &sql)
    {
        const auto rows = query(sql).rows;
        return rows.empty() ? "<none>" : rows.at(0).at(0).toText();
    }

    std::unique_ptr<TData> m_data;
    std::unique_ptr<MessageScript> m_messages;
};

TEST_F(ComEditTest, ANewRecordIsNumberedAfterTheLargestID)
{
    struct Case
    {
        const char *setup, *table, *id, *bh;
    };
    // The new ID is one more than the largest (41 gives 42), or 1 in an empty table, and BH is the
    // ID padded to four digits; with no TableName nothing is filled.
    const Case cases[] = {
            {"", "KH", "42", "0042"},
            {"delete from KH", "KH", "1", "0001"},
            {"", "", "", ""}, // no table: nothing numbered
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup + std::string(" / ") + c.table);
        // A setup statement changes the table behind the open list, so the list is reopened to see
        // the change.
        if (*c.setup) {
            exec(c.setup);
            kh().close();
            kh().open();
        }
        TestCustomerEdit form(source());
        form.TableName = c.table;
        run(form, "A", [&] {
            EXPECT_EQ(kh().state(), DataSetState::Insert);
            EXPECT_EQ(kh().fieldByName("ID").asString(), c.id);
            EXPECT_EQ(kh().fieldByName("BH").asString(), c.bh);
            EXPECT_FALSE(kh().fieldByName("ZT").isNull());
            EXPECT_FALSE(kh().fieldByName("ZT").asBoolean());
            EXPECT_EQ(form.windowTitle(), "基础资料增加");
            EXPECT_TRUE(form.btnInsert_New->isVisible());
            EXPECT_EQ(form.focusWidget(), form.Name);
            EXPECT_FALSE(form.OldValue("ID").has_value()) << "the first record has no old values";
        });
    }
}

TEST_F(ComEditTest, ModifyChangesTheCurrentRecordAndOkSavesIt)
{
    // Moves to the last customer so the saved values differ from those of the first row.
    kh().locate("ID", {Value(41)});
    TestCustomerEdit form(source());
    const int result = run(form, "M", [&] {
        EXPECT_EQ(form.windowTitle(), "基础资料修改");
        EXPECT_FALSE(form.btnInsert_New->isVisible());
        // The buttons below the hidden 新增 move up, keeping the spacing between Prior, Next and Ok
        // even.
        EXPECT_EQ(form.btnOk_New->y() - form.btnNext_New->y(),
                  form.btnNext_New->y() - form.btnPrior_New->y())
                << "no gap where 新增 is hidden";
        const int changesBefore = form.dataChanges;
        // The quote in the typed name also exercises the quoting of the saved values.
        type(form.Name, "丙's");
        EXPECT_GT(form.dataChanges, changesBefore);
        EXPECT_EQ(form.OldValue("MC"), Value("乙"));
        form.btnOk_New->click();
    });
    // ShowEdit gives 1 after a save through Ok and 0 when the window closed in any other way.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(serverText("select MC from KH where ID=41"), "丙's");
    // With no changes left pending, the save was applied to the server and not just posted.
    EXPECT_EQ(kh().changeCount(), 0);
    EXPECT_TRUE(form.ApplyOk);
    EXPECT_EQ(form.SavedID, "41");
    EXPECT_EQ(form.SavedBH, "0041");
    EXPECT_EQ(form.SavedMC, "丙's");
    EXPECT_EQ(form.afterApplyRuns, 1);
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(ComEditTest, OkWithoutAnyChangeStillClosesWithOkAfterTheHook)
{
    TestCustomerEdit form(source());
    // The list starts on ID 1, so Ok with nothing changed still runs the after-apply hook once and
    // records that row's values.
    EXPECT_EQ(run(form, "M", [&] { form.btnOk_New->click(); }), 1);
    EXPECT_EQ(form.afterApplyRuns, 1);
    EXPECT_EQ(form.SavedMC, "甲");
}

TEST_F(ComEditTest, FormCaptionAndADesignCaptionMakeTheTitle)
{
    struct Case
    {
        const char *formCaption, *designCaption, *mode, *title;
    };
    // A FormCaption is used as it is. Otherwise a design-time title is put before the mode's
    // suffix, and with neither the suffix stands alone; an empty mode reads as modify.
    const Case cases[] = {
            {"联系人", "客户", "A", "联系人"},
            {"", "客户", "A", "客户基础资料增加"},
            {"", "客户", "M", "客户基础资料修改"},
            {"", "", "", "基础资料修改"},
    };
    for (const Case &c : cases) {
        TestCustomerEdit form(source());
        form.FormCaption = c.formCaption;
        if (*c.designCaption)
            form.setWindowTitle(c.designCaption);
        run(form, c.mode, [&] { EXPECT_EQ(form.windowTitle(), c.title); });
    }
}

TEST_F(ComEditTest, ARequiredFieldLeftEmptyStopsTheSaveAtItsControl)
{
    struct Case
    {
        const char *notNull, *mc, *region;
        const char *message; // "": saved
        const char *focus;
    };
    // Each case gives the required fields, the short name and region to type, and the message
    // expected. A region of 0 counts as missing, just like an empty one. Field names match
    // regardless of case but only as whole names, so H;C;D names none of BH, MC and DQID and the
    // record saves.
    const Case cases[] = {
            {"BH;MC;DQID", "", "3", "'简称'未录入, 请继续录入!", "RzDBEdit_Name"},
            {"BH;MC;DQID", "新", "0", "'所属地区'未录入, 请继续录入!", "RzDBEdit_DQID"},
            {"BH;MC;DQID", "新", "", "'所属地区'未录入, 请继续录入!", "RzDBEdit_DQID"},
            {"bh;mc", "", "3", "'简称'未录入, 请继续录入!", "RzDBEdit_Name"},
            {"H;C;D", "", "", "", ""}, // whole names only
            {"", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.notNull) + " / " + c.mc + " / " + c.region);
        MessageScript messages;
        TestCustomerEdit form(source());
        form.NotNullFields = c.notNull;
        const int before = kh().recordCount();
        const int result = run(form, "A", [&] {
            type(form.Name, c.mc);
            type(form.Region, c.region);
            // Focus leaves the edits before the click, as a mouse click would make it.
            form.btnOk_New->setFocus();
            form.btnOk_New->click();
            if (*c.message) {
                EXPECT_EQ(kh().state(), DataSetState::Insert);
                EXPECT_EQ(form.focusWidget()->objectName(), c.focus);
            }
        });
        if (*c.message) {
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text, c.message);
            EXPECT_EQ(messages.shown()[0].caption, "录入错误");
            EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Warning);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(kh().recordCount(), before) << "closing afterwards dropped the record";
        } else {
            EXPECT_TRUE(messages.shown().empty());
            EXPECT_EQ(result, 1);
            EXPECT_EQ(serverText("select count(*) from KH where ID=42"), "1");
            EXPECT_EQ(serverText("select XYED from KH where ID=42"), "0") << "numbers never Null";
            // Removes the saved record and reopens the list, so the next case is numbered 42
            // again.
            exec("delete from KH where ID=42");
            kh().close();
            kh().open();
        }
    }
}

TEST_F(ComEditTest, ARequiredFieldOnAnotherPageShowsThatPage)
{
    TestCustomerEdit form(source());
    // BZ is bound only on the second page, so the check has to switch RzPageClient to it before
    // focusing the memo.
    form.NotNullFields = "BH;MC;DQID;BZ";
    run(form, "A", [&] {
        type(form.Name, "新");
        type(form.Region, "1");
        form.btnOk_New->click();
        EXPECT_EQ(form.RzPageClient->currentIndex(), 1);
        EXPECT_EQ(form.focusWidget(), form.Remarks);
    });
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{"'备注'未录入, 请继续录入!"});
}

TEST_F(ComEditTest, ADuplicateShortNameIsRefusedAndNothingIsApplied)
{
    struct Case
    {
        const char *mode, *mc;
        bool refused;
    };
    // Adding with the first name or the quoted name is refused, and a name differing in one letter
    // passes. Modifying ID 1 under its own name passes because the rule excludes the record's own
    // ID, but renaming it to 乙 is refused.
    const Case cases[] = {
            {"A", "甲", true},      {"A", "O'Neil", true},
            {"A", "O'Neal", false}, {"M", "甲", false}, // its own name, on the record at ID 1
            {"M", "乙", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.mc);
        MessageScript messages;
        kh().first();
        TestCustomerEdit form(source());
        const int result = run(form, c.mode, [&] {
            type(form.Name, QString::fromUtf8(c.mc));
            type(form.Region, "1");
            form.btnOk_New->click();
            if (c.refused) {
                // A refused record stays in edit so the user can correct it.
                EXPECT_TRUE(kh().editing());
            }
        });
        EXPECT_EQ(result, c.refused ? 0 : 1);
        if (c.refused)
            EXPECT_EQ(messages.texts(), std::vector<QString>{"【客户简称】不能重复，请重新输入！"});
        else
            EXPECT_TRUE(messages.shown().empty());
        // Either way exactly one row has the name: a refusal applied nothing and a pass saved
        // once.
        EXPECT_EQ(serverText("select count(*) from KH where MC=" + sql::quoteText(c.mc)), "1");
        // Closing after a refusal drops the record, so nothing is left pending in any case.
        EXPECT_EQ(kh().changeCount(), 0);
    }
}

TEST_F(ComEditTest, SaveAndNewStartsTheNextRecordWhereTheModeSays)
{
    struct Case
    {
        const char *mode;
        bool atEnd;
        const char *savedId, *newId;
    };
    const Case cases[]
            = {{"A", true, "42", "43"}, {"I", false, "42", "43"}, {"M", false, "2", "42"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        kh().close();
        kh().open();
        kh().locate("ID", {Value(2)});
        TestCustomerEdit form(source());
        run(form, c.mode, [&] {
            type(form.Name, QString("新") + c.mode);
            type(form.Region, "1");
            // The position before the click tells an append (one further on) from an insert (the
            // same position).
            const int savedAt = kh().recNo();
            form.btnInsert_New->click();
            EXPECT_EQ(kh().state(), DataSetState::Insert);
            EXPECT_EQ(kh().fieldByName("ID").asString(), c.newId);
            EXPECT_EQ(kh().fieldByName("BH").asString(), "00" + std::string(c.newId));
            EXPECT_EQ(form.OldValue("BH"), Value("00" + std::string(c.newId)))
                    << "the new record's defaults are its old values";
            EXPECT_EQ(kh().recNo(), c.atEnd ? savedAt + 1 : savedAt);
        });
        EXPECT_EQ(form.SavedID, c.savedId);
        EXPECT_EQ(serverText("select MC from KH where ID=" + std::string(c.savedId)),
                  std::string("新") + c.mode);
        EXPECT_EQ(serverText("select count(*) from KH where ID=" + std::string(c.newId)), "0")
                << "the record started after the save was cancelled";
        // Restores the table by removing the saved 42 and giving ID 2 back the name changed in M
        // mode.
        exec("delete from KH where ID=42");
        exec("update KH set MC='O''Neil' where ID=2");
    }
}

TEST_F(ComEditTest, MovingWithUnsavedChangesAsksAndFollowsTheAnswer)
{
    struct Case
    {
        MessageAnswer answer;
        const char *storedName; // of the customer at ID 1 afterwards
        bool moved;
        int pending;
    };
    // Yes applies every pending change, the other row's included, and runs the hook. No discards
    // them all and moves. Cancel stays on ID 1 with both changes still pending.
    const Case cases[] = {
            {MessageAnswer::Yes, "改", true, 0},
            {MessageAnswer::No, "甲", true, 0},
            {MessageAnswer::Cancel, "甲", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        kh().close();
        kh().open();
        // Another unapplied change in the dataset: No discards it as well.
        kh().last();
        kh().edit();
        kh().fieldByName("QC").setAsString("别处");
        kh().post();
        // The window edits the current row, so the list is put back on ID 1 before it opens.
        kh().first();
        MessageScript messages;
        messages.answer(c.answer);
        TestCustomerEdit form(source());
        run(form, "M", [&] {
            type(form.Name, "改");
            form.btnNext_New->click();
            EXPECT_EQ(kh().fieldByName("ID").asInteger(), c.moved ? 2 : 1);
            EXPECT_EQ(kh().changeCount(), c.pending);
        });
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "是否保存对当前资料的修改?");
        EXPECT_EQ(messages.shown()[0].caption, "资料保存");
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Question);
        EXPECT_EQ(serverText("select MC from KH where ID=1"), c.storedName);
        EXPECT_EQ(serverText("select QC from KH where ID=41"),
                  c.answer == MessageAnswer::Yes ? "别处" : "乙公司");
        EXPECT_EQ(form.afterApplyRuns, c.answer == MessageAnswer::Yes ? 1 : 0);
        // Restores both rows for the next case.
        exec("update KH set MC='甲' where ID=1");
        exec("update KH set QC='乙公司' where ID=41");
    }
}

TEST_F(ComEditTest, SavingBeforeAMoveChecksWhatOkChecks)
{
    struct Case
    {
        const char *mc;
        std::vector<QString> messages;
    };
    const Case cases[] = {
            // Yes saves only a record that passes the duplicate rule.
            {"乙", {"是否保存对当前资料的修改?", "【客户简称】不能重复，请重新输入！"}},
            // A missing field stops the move before anything is asked.
            {"", {"'简称'未录入, 请继续录入!"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mc);
        kh().close();
        kh().open();
        // Answers Yes to the save question and Ok to any other box, so a refusal that follows Yes
        // can be seen.
        MessageScript messages([](const MessageBoxRequest &box) {
            return box.buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                              : MessageAnswer::Ok;
        });
        TestCustomerEdit form(source());
        run(form, "M", [&] {
            type(form.Name, c.mc);
            form.btnNext_New->click();
            EXPECT_EQ(kh().fieldByName("ID").asInteger(), 1) << "no move";
        });
        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(serverText("select MC from KH where ID=1"), "甲");
        // After the window closes nothing is pending and the after-apply hook never ran.
        EXPECT_EQ(kh().changeCount(), 0);
        EXPECT_EQ(form.afterApplyRuns, 0);
    }
}

TEST_F(ComEditTest, PriorAndNextDisableTheirButtonAtEitherEnd)
{
    TestCustomerEdit form(source());
    // From ID 1, two steps reach 41, the last row. Next stays enabled until a step past the end is
    // tried, and Prior behaves the same way at the start.
    run(form, "M", [&] {
        form.btnNext_New->click();
        form.btnNext_New->click();
        EXPECT_EQ(kh().fieldByName("ID").asInteger(), 41);
        EXPECT_TRUE(form.btnNext_New->isEnabled());
        form.btnNext_New->click(); // tries past the end
        EXPECT_FALSE(form.btnNext_New->isEnabled());
        EXPECT_TRUE(form.btnPrior_New->isEnabled());
        form.btnPrior_New->click();
        form.btnPrior_New->click();
        form.btnPrior_New->click();
        EXPECT_EQ(kh().fieldByName("ID").asInteger(), 1);
        EXPECT_FALSE(form.btnPrior_New->isEnabled());
        EXPECT_TRUE(form.btnNext_New->isEnabled());
    });
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(ComEditTest, EveryWayOfClosingButOkDiscardsAndGivesTheHandlersBack)
{
    struct Case
    {
        const char *how;
        std::function<void(TestCustomerEdit &)> close;
    };
    // Four ways to close other than Ok, each tried in add and modify mode.
    const Case cases[] = {
            {"取消", [](TestCustomerEdit &f) { f.btnCancel_New->click(); }},
            {"reject", [](TestCustomerEdit &f) { f.reject(); }},
            {"title bar", [](TestCustomerEdit &f) { f.close(); }},
            {"Escape", [](TestCustomerEdit &f) { QTest::keyClick(f.Full, Qt::Key_Escape); }},
    };
    for (const char *mode : {"A", "M"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.how);
            int ownNewRecords = 0;
            // Set before the window opens, so the test can see afterwards that closing gave it
            // back.
            kh().events().onNewRecord = [&](ClientDataSet &) { ++ownNewRecords; };
            kh().first();
            TestCustomerEdit form(source());
            form.NotNullFields.clear();
            const int result = run(form, mode, [&] {
                type(form.Name, "不要");
                type(form.Full, "不要");
                // A record posted but not applied goes as well.
                form.EditDataSet->post();
                EXPECT_GT(kh().changeCount(), 0);
                // Escape is sent to this edit, so focus is put there for every way of closing
                // alike.
                form.Full->setFocus();
                c.close(form);
                EXPECT_FALSE(form.isVisible());
            });
            EXPECT_EQ(result, 0);
            EXPECT_EQ(kh().state(), DataSetState::Browse);
            EXPECT_EQ(kh().changeCount(), 0);
            // Still three rows: in add mode the new record was dropped as well.
            EXPECT_EQ(kh().recordCount(), 3);
            EXPECT_EQ(serverText("select count(*) from KH where MC='不要'"), "0");
            // The list's own handler is back and the window's is gone.
            const int changesSeen = form.dataChanges;
            const int before = ownNewRecords;
            kh().append();
            EXPECT_EQ(ownNewRecords, before + 1);
            // A plain append leaves ID Null, so the window's numbering no longer runs once it is
            // closed.
            EXPECT_TRUE(kh().fieldByName("ID").isNull());
            kh().cancel();
            // The window's sDataChange no longer hears the dataset.
            EXPECT_EQ(form.dataChanges, changesSeen);
            // Clears the handlers so later cases and tests start without them.
            kh().events() = {};
        }
    }
}

TEST_F(ComEditTest, ServerRefusalShowsTheReconcileDialogAndKeepsTheWindowOpen)
{
    kh().locate("ID", {Value(41)});
    TestCustomerEdit form(source());
    std::vector<QString> dialogs;
    // Records the name of each other dialog that opens and rejects it.
    ModalFormScript reconcile([&](QDialog &d) {
        dialogs.push_back(d.objectName());
        d.reject();
    });
    ModalFormScript window([&](QDialog &d) {
        // Dialogs other than the edit window are handed to the reconcile script.
        if (&d != &form)
            return reconcile.act(d);
        exec("delete from KH where ID=41"); // another user deleted it meanwhile
        type(form.Name, "丁");
        form.btnOk_New->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.ApplyOk);
        // The failed change stays pending and the hook does not run, so the user can retry or
        // cancel.
        EXPECT_EQ(kh().changeCount(), 1);
        EXPECT_EQ(form.afterApplyRuns, 0);
    });
    // No save succeeded, so ShowEdit returns 0.
    EXPECT_EQ(form.ShowEdit("M"), 0);
    EXPECT_EQ(dialogs, std::vector<QString>{"ReconcileErrorForm"});
}

TEST_F(ComEditTest, TwoClientsAddingAtOnceBothKeepTheirRecord)
{
    struct Case
    {
        const char *typedBH; // "": left as proposed
        const char *storedBH;
    };
    // With BH left as proposed, the clash renumbers both ID and BH to 43; a typed BH is kept and
    // only the ID moves.
    for (const Case &c : {Case{"", "0043"}, Case{"K-9", "K-9"}}) {
        SCOPED_TRACE(c.typedBH);
        kh().close();
        kh().open();
        TestCustomerEdit form(source());
        const int result = run(form, "A", [&] {
            ASSERT_EQ(kh().fieldByName("ID").asString(), "42");
            // Someone else numbers a customer the same way and saves first.
            ClientDataSet other("Kh2");
            other.setConnection(m_client.get());
            other.setProviderName("pKh");
            other.open();
            other.append();
            other.fieldByName("ID").setAsInteger(42);
            other.fieldByName("BH").setAsString("0042");
            other.fieldByName("MC").setAsString("别人");
            other.post();
            ASSERT_EQ(other.applyUpdates(0), 0);
            if (*c.typedBH)
                type(form.RzDBEdit_ID, c.typedBH);
            type(form.Name, "我的");
            type(form.Full, "我的全称");
            type(form.Region, "2");
            form.btnOk_New->click();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(serverText("select MC from KH where ID=42"), "别人");
        EXPECT_EQ(serverText("select BH from KH where ID=43"), c.storedBH);
        EXPECT_EQ(serverText("select QC from KH where ID=43"), "我的全称");
        EXPECT_EQ(serverText("select DQID from KH where ID=43"), "2");
        EXPECT_EQ(form.SavedID, "43");
        EXPECT_TRUE(m_messages->shown().empty()) << "nothing for the user to do";
        // Removes both records so the next case proposes 42 again.
        exec("delete from KH where ID>=42");
    }
}

TEST_F(ComEditTest, QuotesInEveryTextAreStoredAsTyped)
{
    // Single, doubled and mixed quotes; the counter added to the short name keeps the duplicate
    // rule from refusing any case.
    const QString texts[] = {"It's", "'全'称'", "''", "a'b\"c"};
    int n = 0;
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        TestCustomerEdit form(source());
        const int result = run(form, "A", [&] {
            type(form.Name, text + QString::number(n));
            type(form.Full, text);
            type(form.Region, "1");
            type(form.Source, text);
            // The memo is on the second page, so that page is shown first for the memo to take
            // focus.
            form.RzPageClient->setCurrentIndex(1);
            type(form.Remarks, text);
            form.btnOk_New->click();
        });
        EXPECT_EQ(result, 1);
        const std::string id = form.SavedID.toStdString();
        const std::string t = text.toStdString();
        EXPECT_EQ(serverText("select MC from KH where ID=" + id), t + std::to_string(n));
        EXPECT_EQ(serverText("select QC from KH where ID=" + id), t);
        EXPECT_EQ(serverText("select Laiy from KH where ID=" + id), t);
        EXPECT_EQ(serverText("select BZ from KH where ID=" + id), t);
        ++n;
    }
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(ComEditTest, KeysOfTheWindowAndOfTheEditsBothWork)
{
    TestCustomerEdit form(source());
    run(form, "M", [&] {
        // Enter and Shift+Enter walk the controls.
        form.Name->setFocus();
        QTest::keyClick(form.Name, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), form.Full);
        QTest::keyClick(form.Full, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(form.focusWidget(), form.Name);

        // F4 and Alt+Down open a button edit's look-up; elsewhere they do nothing of the window's.
        form.Contact->setFocus();
        QTest::keyClick(form.Contact, Qt::Key_F4);
        QTest::keyClick(form.Contact, Qt::Key_Down, Qt::AltModifier);
        // A Down without Alt is not a look-up key, so picks ends at 2.
        QTest::keyClick(form.Contact, Qt::Key_Down);
        EXPECT_EQ(form.picks, 2);
        form.Name->setFocus();
        QTest::keyClick(form.Name, Qt::Key_F4);
        EXPECT_EQ(form.picks, 2);
        // A look-up list drops down.
        form.Lookup->setFocus();
        QTest::keyClick(form.Lookup, Qt::Key_F4);
        // F4 and Alt+Down both open a look-up combo's list.
        EXPECT_TRUE(form.Lookup->view()->isVisible());
        form.Lookup->hidePopup();
        QTest::keyClick(form.Lookup, Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(form.Lookup->view()->isVisible());
        form.Lookup->hidePopup();

        // Copy, paste, undo and select all stay the edit's own.
        QApplication::clipboard()->clear();
        QTest::keyClick(form.Name, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(form.Name->selectedText(), "甲");
        QTest::keyClick(form.Name, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "甲");
        form.Full->setFocus();
        QTest::keyClick(form.Full, Qt::Key_End);
        QTest::keyClick(form.Full, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.Full->text(), "甲公司甲");
        EXPECT_EQ(kh().fieldByName("QC").asString(), "甲公司甲");
        // Undo takes back the paste within the edit.
        QTest::keyClick(form.Full, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form.Full->text(), "甲公司");
        QTest::keyClick(form.Full, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.Full, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(form.Full->text(), "");
        EXPECT_EQ(QApplication::clipboard()->text(), "甲公司");

        // Ctrl+PageDown and Ctrl+PageUp move as 后一 and 前一; a multi-line box keeps Enter.
        kh().cancel();
        QTest::keyClick(form.Full, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(kh().fieldByName("ID").asInteger(), 2);
        QTest::keyClick(form.Full, Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(kh().fieldByName("ID").asInteger(), 1);
        form.RzPageClient->setCurrentIndex(1);
        form.Remarks->setFocus();
        QTest::keyClicks(form.Remarks, "a");
        QTest::keyClick(form.Remarks, Qt::Key_Return);
        QTest::keyClicks(form.Remarks, "b");
        // Enter in the memo makes a new line instead of moving focus.
        EXPECT_EQ(form.Remarks->toPlainText(), "a\nb");
        EXPECT_EQ(form.focusWidget(), form.Remarks);
        kh().cancel();
    });
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(ComEditTest, EveryEditTakesItsFieldsWidthAndCombosReachTheHook)
{
    TestCustomerEdit form(source());
    run(form, "M", [&] {
        // Each edit's maxLength follows its bound field's size: 12, 20, 40 and 50 for the combo's
        // line edit, while the memo's 300 typed characters are cut to 255.
        EXPECT_EQ(form.RzDBEdit_ID->maxLength(), 12);
        EXPECT_EQ(form.Name->maxLength(), 20);
        EXPECT_EQ(form.Full->maxLength(), 40);
        EXPECT_EQ(form.Source->lineEdit()->maxLength(), 50);
        form.RzPageClient->setCurrentIndex(1);
        form.Remarks->setFocus();
        form.Remarks->selectAll();
        QTest::keyClicks(form.Remarks, QString(300, QLatin1Char('y')));
        EXPECT_EQ(kh().fieldByName("BZ").asString().size(), 255u);
        kh().cancel();
        // The field value before the drop, to show that filling the list leaves it alone.
        const std::string source = kh().fieldByName("Laiy").asString();
        form.Source->showPopup();
        form.Source->hidePopup();
        EXPECT_EQ(form.dropDowns, 1);
        EXPECT_GE(form.Source->count(), 2)
                << "客户来源's entries listed through the shared handler";
        EXPECT_EQ(kh().fieldByName("Laiy").asString(), source);
        EXPECT_EQ(kh().state(), DataSetState::Browse);
        // The base points the shared handler at its list dataset only for the drop-down and clears
        // it afterwards.
        EXPECT_EQ(TProcAllButtonObj::instance().ListQueryDataSet, nullptr)
                << "no data module is left behind";
    });
    // The item window keeps its combo boxes to itself.
    TestCustomerEdit items(source());
    // Under the name frmItemEdit the base does not pass drop-downs to the hook.
    items.setObjectName("frmItemEdit");
    run(items, "M", [&] {
        items.Source->showPopup();
        items.Source->hidePopup();
    });
    EXPECT_EQ(items.dropDowns, 0);
}

TEST_F(ComEditTest, ParamListHandsValuesToTheWindow)
{
    TestCustomerEdit form(source());
    // ParamList is set before opening, and ShowEdit's list adds to it. ParamValue matches names
    // regardless of case and splits at the first '=', so a value may contain another one. An
    // unknown name gives an empty string, and kh does not match khid.
    form.ParamList << "khid=12";
    ModalFormScript script([&](QDialog &) {
        EXPECT_EQ(form.ParamValue("khid"), "12");
        EXPECT_EQ(form.ParamValue("KHMC"), "甲=乙");
        EXPECT_EQ(form.ParamValue("kh"), "");
    });
    // Nothing is clicked, so ShowEdit gives 0.
    EXPECT_EQ(form.ShowEdit("M", nullptr, {"khmc=甲=乙"}), 0);
    EXPECT_EQ(form.modeSeen, "M");
    // Opened again with other values and another mode, the window starts afresh.
    ModalFormScript again([&](QDialog &) {
        EXPECT_EQ(form.ParamValue("khid"), "13");
        EXPECT_EQ(kh().state(), DataSetState::Insert);
        EXPECT_EQ(form.windowTitle(), "基础资料增加");
    });
    // The second opening finds the new khid value, starts an insert in A mode, and the insert is
    // cancelled when the window closes.
    EXPECT_EQ(form.ShowEdit("A", nullptr, {"KHID=13"}), 0);
    EXPECT_EQ(form.modeSeen, "A");
    EXPECT_EQ(kh().state(), DataSetState::Browse);
}

TEST_F(ComEditTest, TheOpenerCanHandAnotherDataSource)
{
    // The window's controls sit on the module's customer source; the opener hands it a list's.
    ClientDataSet list("KhList");
    list.setConnection(&m_data->cn());
    list.setProviderName("pKh");
    list.setCommandText("select * from KH order by BH desc");
    list.open();
    DataSource listSource(&list);
    TestCustomerEdit form(source());
    ModalFormScript script([&](QDialog &) {
        EXPECT_EQ(form.EditDataSet, &list);
        EXPECT_EQ(form.Name->text(), "乙");
        type(form.Name, "乙二");
        form.btnOk_New->click();
    });
    // Passing a data source rebinds every control to it, the memo on the second page included, and
    // the save goes through that list.
    EXPECT_EQ(form.ShowEdit("M", &listSource), 1);
    EXPECT_EQ(form.Remarks->dataSource(), &listSource);
    EXPECT_EQ(serverText("select MC from KH where ID=41"), "乙二");
    EXPECT_EQ(kh().fieldByName("MC").asString(), "甲") << "the module's list was not touched";
}

TEST_F(ComEditTest, TheIdQueryFollowsTheDatabaseKind)
{
    struct Case
    {
        int kind;
        const char *query;
    };
    // Kind 0 queries with iif and isnull so that an empty table gives 1, and kind 1 uses
    // isnull(max,0)+1; the table name is inserted as given.
    const Case cases[] = {
            {0, "select iif(isnull(max(ID)), 1, max(ID)+1) from VIPLevel"},
            {1, "select isnull(max(id),0) +1 from VIPLevel"},
    };
    for (const Case &c : cases) {
        // The setting persists past this temporary object, so it is reset to 0 below for later
        // tests.
        NetCardInfo().DatabaseKind = c.kind;
        EXPECT_EQ(TfrmComEdit::NextIDQuery("VIPLevel"), c.query);
    }
    NetCardInfo().DatabaseKind = 0;
}

TEST_F(ComEditTest, ANewRecordWithADateGetsTheServersDate)
{
    ClientDataSet training("Rs_PX");
    training.setConnection(&m_data->cn());
    training.setProviderName("pRs_PX");
    DataSource trainingSource(&training);
    TfrmComEdit form; // the bare window: its number box alone decides the dataset
    form.TableName = "Rs_PX";
    form.RzDBEdit_ID->bind(&trainingSource, "ID");
    const int result = run(form, "I", [&] {
        EXPECT_TRUE(training.isOpen()) << "opened by the window";
        EXPECT_EQ(training.fieldByName("RQ").asDateTime().substr(0, 10), m_data->GetServerDate());
        EXPECT_EQ(training.fieldByName("ID").asString(),
                  serverText("select iif(isnull(max(ID)), 1, max(ID)+1) from Rs_PX"));
        form.btnOk_New->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(serverText("select count(*) from Rs_PX where ID=" + form.SavedID.toStdString()), "1");
    EXPECT_TRUE(form.SavedBH.isEmpty()) << "no BH field";
}

TEST_F(ComEditTest, AWindowWithNothingToEditSaysSoAndCloses)
{
    struct Case
    {
        const char *what;
        std::function<void(TfrmComEdit &, DataSource &)> bind;
    };
    // An unknown provider makes opening this dataset fail.
    ClientDataSet broken("Broken");
    broken.setConnection(&m_data->cn());
    broken.setProviderName("pNoSuchProvider");
    DataSource brokenSource(&broken);
    // With no source at all, or with one that cannot open, the window shows a single error with Ok
    // disabled, the clicks raise nothing more, and ShowEdit gives 0.
    const Case cases[] = {
            {"no data source", [](TfrmComEdit &, DataSource &) {}},
            {"a dataset that cannot open",
             [](TfrmComEdit &f, DataSource &s) { f.RzDBEdit_ID->bind(&s, "ID"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MessageScript messages;
        TfrmComEdit form;
        c.bind(form, brokenSource);
        EXPECT_EQ(run(form, "A",
                      [&] {
                          EXPECT_FALSE(form.btnOk_New->isEnabled());
                          form.btnOk_New->click();
                          form.btnNext_New->click();
                      }),
                  0);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "错误");
    }
}

} // namespace
