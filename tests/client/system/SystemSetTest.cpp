/*
 * Tests the system settings window as `OpenSystemSet` opens it, against a real server whose
 * company uses two audit levels. A save writes the company row first, then rewrites the `Bill`
 * audit items in `Sys_FuncItem` when the level count changed, and only then writes the options
 * file under the client's `System` folder. The tests check that each step's failure stops the
 * later ones. `inWindow` runs the test's actions in the settings window and records the names of
 * any other dialog. `type` and `pickLevel` drive the widgets as a user would, and
 * `accountDatabase` installs triggers or drops tables in the account file directly to make the
 * server fail on purpose.
 */
#include "client/system/OpenSystemSet.h"
#include "client/system/TSystemSetFrm.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/dbwidgets/DbPickList.h"
#include "client/session/Dm.h"
#include "client/system/SystemSetOptions.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "db/SqliteEngine.h"
#include "shared/IniFile.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/session/LoginTestBase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ko::test {
namespace {

using client::MessageScript;
using client::TSystemSetFrm;

// The one message a successful save shows.
constexpr const char *SavedText = "修改系统设置后，请关闭软件重新登录！";
// Shown when audited bills exist and the number of audit levels changes.
constexpr const char *AuditedBillsText
        = "重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！";

using Rows = std::vector<std::vector<std::string>>;

/// A real server whose company works with two audit levels (item 041/Auditing2/二审), and a
/// fresh client folder without a System folder.
class SystemSetTest : public LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        // Two levels means one extra audit item: 041/Auditing2, inserted below.
        exec("update CompanyInfo set fAuditNum=2");
        exec("delete from Sys_FuncItem where ObjectType='Bill'");
        exec("insert into Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
             "values('Bill','041','Auditing2','二审')");
        // Emptied so that no audited bill blocks a level change unless a test inserts one.
        exec("delete from Inv_ItemList");
        m_messages = std::make_unique<MessageScript>();
    }
    void TearDown() override
    {
        m_messages.reset();
        LoginTestBase::TearDown();
    }

    /// Opens the settings as the main window does and runs `act` in them once they are on
    /// screen; what the opener answered.
    /// Opens the settings as the main window does and runs `act` in them once they are on
    /// screen; what the opener answered. Other windows (the reconcile report) are left to the
    /// script, which closes them; their names are kept in m_otherWindows.
    bool inWindow(const std::function<void(TSystemSetFrm &)> &act)
    {
        bool seen = false;
        // Cleared on each call, so the names reflect only this window's run.
        m_otherWindows.clear();
        client::ModalFormScript script([&](QDialog &dialog) {
            if (auto *form = qobject_cast<TSystemSetFrm *>(&dialog)) {
                seen = true;
                act(*form);
            } else {
                m_otherWindows.push_back(dialog.objectName());
            }
        });
        // True only when the window was closed by a successful save.
        const bool saved = client::OpenSystemSet(nullptr);
        EXPECT_TRUE(seen);
        return saved;
    }

    static void pickLevel(TSystemSetFrm &form, int levels)
    {
        client::DbPickList &list = *form.RzDBComboBox_AuditNum;
        // Looked up by its text, so the position of a level in the list does not matter.
        // `ASSERT_GE` returns from this helper only, but the failure is still recorded.
        const int index = list.findText(QString::number(levels));
        ASSERT_GE(index, 0);
        list.setCurrentIndex(index);
        // `setCurrentIndex` does not emit `activated`, and the form is expected to react to
        // `activated`.
        emit list.activated(index);
    }

    /// Types `text` over the whole content of `w`, as a user would (Chinese included).
    static void type(QWidget *w, const QString &text)
    {
        w->setFocus();
        // Ctrl+A and Delete clear the old content, so the text replaces it instead of being
        // appended.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        for (const QChar c : text) {
            // Characters below 0x80 go through `keyClick` with their char. Others, such as
            // Chinese, have no key code, so they are sent as press and release events that carry
            // only the text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(w, char(c.unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), {});
                QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), {});
            }
        }
    }

    Rows rows(const std::string &sql)
    {
        Rows out;
        for (const auto &row : query(sql).rows) {
            std::vector<std::string> texts;
            for (const auto &value : row)
                texts.push_back(value.toText());
            out.push_back(texts);
        }
        return out;
    }
    Rows billItems()
    {
        return rows("select IndexNo,FuncItemNo,FuncItemName from Sys_FuncItem "
                    "where ObjectType='Bill' order by IndexNo");
    }
    Rows otherItems()
    {
        return rows("select ObjectType,IndexNo,FuncItemNo,FuncItemName from Sys_FuncItem "
                    "where ObjectType<>'Bill' order by ObjectType,IndexNo");
    }
    std::string company(const std::string &column)
    {
        const Rows r = rows("select " + column + " from CompanyInfo");
        return r.empty() ? "<none>" : r.at(0).at(0);
    }
    /// Runs `sql` on the account database file itself, past the server's SQL dialect.
    void accountDatabase(const std::string &sql)
    {
        // The path ties this to account 001, connected in `SetUp`.
        db::SqliteEngine(db::SqliteOptions{m_dir.path() + "data/001/KoData.mdb"}).execute(sql, {});
    }
    // The file existing is the sign that the last step of a save ran.
    bool iniExists() const { return QFile::exists(client::SystemSetOptions::Path()); }

    std::unique_ptr<MessageScript> m_messages;
    std::vector<QString> m_otherWindows;
};

TEST_F(SystemSetTest, ChangingTheAuditLevelsRewritesOnlyTheBillAuditItems)
{
    struct Case
    {
        int levels;
        Rows items;
    };
    // For n levels, levels 2 to n each get one item: IndexNo "04" followed by the level minus one,
    // and FuncItemNo Auditing followed by the level. So 3 gives 041 and 042, 10 gives 041 to 049,
    // and 1 gives none.
    const Case cases[] = {
            {1, {}},
            {3, {{"041", "Auditing2", "二审"}, {"042", "Auditing3", "三审"}}},
            {10,
             {{"041", "Auditing2", "二审"},
              {"042", "Auditing3", "三审"},
              {"043", "Auditing4", "四审"},
              {"044", "Auditing5", "五审"},
              {"045", "Auditing6", "六审"},
              {"046", "Auditing7", "七审"},
              {"047", "Auditing8", "八审"},
              {"048", "Auditing9", "九审"},
              {"049", "Auditing10", "十审"}}},
    };
    // A snapshot of every non-`Bill` item, so each round can prove the rewrite touched nothing
    // else.
    const Rows others = otherItems();
    // Guards the fixture: a `Base` item whose IndexNo 04 begins like the bill items 041 to 049
    // must exist for the check below to mean anything.
    ASSERT_EQ(rows("select FuncItemName from Sys_FuncItem where ObjectType='Base' and "
                   "IndexNo='04'"),
              Rows{{"删除"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.levels);
        exec("update CompanyInfo set fAuditNum=2");
        // Closed so that the next window reads the reset row from the server instead of a cached
        // copy.
        m_data->dataSet("CompanyInfo").close();
        // A stale item of a level gone long ago goes with the others.
        exec("delete from Sys_FuncItem where ObjectType='Bill'");
        exec("insert into Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
             "values('Bill','041','Auditing2','二审')");
        // 047/Auditing8 belongs to none of the rewritten sets except level 10's, where it comes
        // back as a fresh item.
        exec("insert into Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
             "values('Bill','047','Auditing8','八审')");
        // A script of its own for each round, so `texts()` holds only this round's messages.
        MessageScript messages;
        const bool saved = inWindow([&](TSystemSetFrm &form) {
            // Every round starts from the two levels set above.
            EXPECT_EQ(form.OpenedAuditNum(), 2);
            pickLevel(form, c.levels);
            form.btnOk_New->click();
        });
        EXPECT_TRUE(saved);
        EXPECT_EQ(messages.texts(), std::vector<QString>{SavedText});
        EXPECT_EQ(company("fAuditNum"), std::to_string(c.levels));
        EXPECT_EQ(billItems(), c.items);
        // The base data's 删除 (IndexNo 04) and every other item stay as they were.
        EXPECT_EQ(otherItems(), others);
    }
}

TEST_F(SystemSetTest, AnAuditedBillRefusesANewAuditLevelAndNothingIsSaved)
{
    // A bill row that the test treats as audited.
    exec("insert into Inv_ItemList(ID,ObjectName,BillID,BillNo,uFlag) "
         "values(1,'销售出库单',7,'XS0007',2)");
    const Rows items = billItems();
    bool stayedOpen = false;
    const bool saved = inWindow([&](TSystemSetFrm &form) {
        // The company name is changed too, to show that the refusal also holds back edits that
        // have nothing to do with audit levels.
        type(form.RzDBEdit_CompanyName, "新名称");
        pickLevel(form, 4);
        form.btnOk_New->click();
        stayedOpen = form.isVisible();
        // The form stays open and in edit state, so the user can change the level back and save
        // again.
        EXPECT_TRUE(form.EditDataSet->editing());
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{AuditedBillsText});
    EXPECT_EQ(company("fAuditNum"), "2");
    EXPECT_EQ(company("fCompanyName"), "青禾示范贸易有限公司");
    EXPECT_EQ(billItems(), items);
    EXPECT_FALSE(iniExists());
}

TEST_F(SystemSetTest, AnUnchangedAuditLevelLeavesTheItemsAloneEvenWithAuditedBills)
{
    exec("insert into Inv_ItemList(ID,ObjectName,BillID,BillNo,uFlag) "
         "values(1,'销售出库单',7,'XS0007',2)");
    // An item no rewrite would keep: it survives only when nothing was rewritten.
    exec("insert into Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
         "values('Bill','045','Auditing6','六审')");
    const Rows items = billItems();
    const bool saved = inWindow([&](TSystemSetFrm &form) {
        type(form.RzDBEdit_CompanyName, "新名称");
        form.btnOk_New->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{SavedText});
    EXPECT_EQ(company("fCompanyName"), "新名称");
    EXPECT_EQ(billItems(), items);
}

TEST_F(SystemSetTest, AMissingBillTableStopsTheSaveWithTheDatabaseError)
{
    // Without the bill table, the check for audited bills fails, and that database error must stop
    // the save before anything is written.
    accountDatabase("drop table Inv_ItemList");
    const Rows items = billItems();
    bool stayedOpen = false;
    const bool saved = inWindow([&](TSystemSetFrm &form) {
        pickLevel(form, 3);
        form.btnOk_New->click();
        stayedOpen = form.isVisible();
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_messages->shown().size(), 1u);
    EXPECT_EQ(m_messages->shown()[0].caption, "错误");
    // The error text comes from the database, so only the table name is checked, not the exact
    // wording.
    EXPECT_TRUE(m_messages->shown()[0].text.contains("Inv_ItemList", Qt::CaseInsensitive))
            << m_messages->shown()[0].text.toStdString();
    EXPECT_EQ(company("fAuditNum"), "2");
    EXPECT_EQ(billItems(), items);
    EXPECT_FALSE(iniExists());
}

TEST_F(SystemSetTest, AFailedRewriteIsReportedAndTheNextOkFinishesIt)
{
    // The database refuses the item of the third level.
    accountDatabase("create trigger NoAuditing3 before insert on Sys_FuncItem "
                    "when new.FuncItemNo='Auditing3' begin select raise(abort, 'locked'); end");
    bool stayedOpen = false;
    bool closedLater = false;
    const bool saved = inWindow([&](TSystemSetFrm &form) {
        pickLevel(form, 3);
        form.btnOk_New->click();
        stayedOpen = form.isVisible();
        // The company row was saved before the items were touched.
        EXPECT_EQ(company("fAuditNum"), "3");
        // The options file is written only after the items, so it is still missing here.
        EXPECT_FALSE(iniExists());
        ASSERT_EQ(m_messages->shown().size(), 1u);
        EXPECT_EQ(m_messages->shown()[0].caption, "错误");
        EXPECT_TRUE(m_messages->shown()[0].text.startsWith("多层审核的权限项目未能更新："))
                << m_messages->shown()[0].text.toStdString();

        // With the trigger gone, a second OK repeats the rewrite; in the end 041 and 042 are
        // stored and the file is written.
        accountDatabase("drop trigger NoAuditing3");
        form.btnOk_New->click();
        closedLater = !form.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(closedLater);
    EXPECT_TRUE(saved);
    EXPECT_EQ(m_messages->texts().back(), SavedText);
    EXPECT_EQ(billItems(), (Rows{{"041", "Auditing2", "二审"}, {"042", "Auditing3", "三审"}}));
    EXPECT_TRUE(iniExists());
}

TEST_F(SystemSetTest, ARefusedCompanyRowLeavesTheItemsAndTheFileAlone)
{
    // Every update of the company row now aborts, the very first step of a save.
    accountDatabase("create trigger CompanyLocked before update on CompanyInfo "
                    "begin select raise(abort, 'company locked'); end");
    const Rows items = billItems();
    bool stayedOpen = false;
    const bool saved = inWindow([&](TSystemSetFrm &form) {
        pickLevel(form, 3);
        form.btnOk_New->click();
        stayedOpen = form.isVisible();
        // The refused save leaves the window open, so the test closes it itself.
        form.btnCancel_New->click();
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(stayedOpen);
    // The refusal comes as the reconcile report, which the script closes, instead of a message
    // box; that is why `m_messages` stays empty.
    EXPECT_EQ(m_otherWindows, std::vector<QString>{"ReconcileErrorForm"});
    EXPECT_TRUE(m_messages->texts().empty());
    EXPECT_EQ(company("fAuditNum"), "2");
    EXPECT_EQ(billItems(), items);
    EXPECT_FALSE(iniExists());
}

TEST_F(SystemSetTest, MarginsShowSixStoredPartsOrTheDefaultsAndAreStoredAsShown)
{
    struct Case
    {
        const char *stored;
        QStringList shown;
    };
    // Shown when the stored text does not yield six parts: five parts, an empty text and a single
    // part all fall back. Seven parts show the first six, and the save then stores only those six.
    const QStringList defaults = {"1.5", "1.5", "1", "1", "0.5", "0.5"};
    const Case cases[] = {
            {"2,2.5,1.2,1.2,0.8,0.9", {"2", "2.5", "1.2", "1.2", "0.8", "0.9"}},
            {"2,2,1.2,1.2,0.8", defaults},
            {"", defaults},
            {"3", defaults},
            {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(std::string("update CompanyInfo set fExcelPageSetup='") + c.stored + "'");
        m_data->dataSet("CompanyInfo").close();
        QStringList shown;
        EXPECT_TRUE(inWindow([&](TSystemSetFrm &form) {
            for (const QLineEdit *edit : form.MarginEdits)
                shown << edit->text();
            form.btnOk_New->click();
        }));
        EXPECT_EQ(shown, c.shown);
        // OK without edits stores the margins exactly as shown, joined by commas, so a malformed
        // stored text is replaced.
        EXPECT_EQ(company("fExcelPageSetup"), c.shown.join(',').toStdString());
    }
}

TEST_F(SystemSetTest, MarginsTakeNumbersOnly)
{
    struct Case
    {
        int edit;
        const char *typed;
        const char *stored;
    };
    // The edits accept digits and one decimal point only. "1,5" loses its comma and becomes 15,
    // and a lone "." or an empty edit is stored as 0.
    const Case cases[] = {
            {0, "1,5", "15,1.5,1,1,0.5,0.5"}, // a comma cannot split the top margin in two
            {2, "2.25", "1.5,1.5,2.25,1,0.5,0.5"},
            {3, "a-;", "1.5,1.5,1,1,0.5,0.5"}, // no digit among them: the margin stays 1
            {5, "", "1.5,1.5,1,1,0.5,0"},      // an empty margin is no margin
            {4, ".", "1.5,1.5,1,1,0,0.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from the defaults, so only the edited margin differs in the stored
        // text.
        exec("update CompanyInfo set fExcelPageSetup='1.5,1.5,1,1,0.5,0.5'");
        m_data->dataSet("CompanyInfo").close();
        EXPECT_TRUE(inWindow([&](TSystemSetFrm &form) {
            QLineEdit *edit = form.MarginEdits[std::size_t(c.edit)];
            // Typed over the whole margin; keys the edit refuses leave it as it was.
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            // An empty typed text means clearing the margin with Delete after selecting all.
            if (*c.typed)
                QTest::keyClicks(edit, c.typed);
            else
                QTest::keyClick(edit, Qt::Key_Delete);
            form.btnOk_New->click();
        }));
        EXPECT_EQ(company("fExcelPageSetup"), c.stored);
    }
}

TEST_F(SystemSetTest, TheDateRangeChoiceEnablesOnlyItsOwnInput)
{
    struct Case
    {
        int choice;
        bool days;
        bool periodDay;
    };
    // Choice 2 enables only the day count and choice 3 only the period day; the other choices
    // enable neither.
    const Case cases[] = {
            {0, false, false}, {1, false, false}, {2, true, false},
            {3, false, true},  {4, false, false},
    };
    inWindow([&](TSystemSetFrm &form) {
        // Nothing stored yet: 当日, one day, the 1st.
        EXPECT_EQ(form.DateRangeChoices->checkedId(), 0);
        EXPECT_EQ(form.RzSpinEdit_Day->value(), 1);
        EXPECT_EQ(form.RzComboBox_KJQJ->currentText(), "1");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.choice);
            form.DateRangeChoices->button(c.choice)->click();
            EXPECT_EQ(form.RzSpinEdit_Day->isEnabled(), c.days);
            EXPECT_EQ(form.RzComboBox_KJQJ->isEnabled(), c.periodDay);
        }
    });
}

TEST_F(SystemSetTest, SettingsSurviveAReopenOnAFreshConnection)
{
    const bool saved = inWindow([&](TSystemSetFrm &form) {
        EXPECT_EQ(form.windowTitle(), "系统设置基础资料修改");
        type(form.RzDBEdit_CompanyName, "华光商贸");
        type(form.RzDBEdit_LawMan, "王芳");
        type(form.RzDBEdit_Address, "长安路1号");
        type(form.RzDBEdit_PostCode, "710000");
        type(form.RzDBEdit_Tel, "029-1234");
        type(form.RzDBEdit_Fax, "029-5678");
        type(form.RzDBEdit_Email, "a@b.cn");
        form.RzDBCheckBox_IsOrderKC->click();
        form.RzDBCheckBox_DataRights->click();
        form.RzDBCheckBox_IsFSCK->click();
        type(form.RzDBEdit_ZK, "0.85");
        for (std::size_t i = 0; i < form.RzDBEdit_HP_SX.size(); ++i)
            type(form.RzDBEdit_HP_SX[i], QStringLiteral("属性%1").arg(i + 1));
        // Only the second margin changes, so the stored text becomes "1.5,2,1,1,0.5,0.5".
        type(form.MarginEdits[1], "2");
        form.DateRangeChoices->button(3)->click();
        // The period day is set while choice 3 enables it, and then choice 2 is picked. Both
        // values are kept, so the file holds Day 7 and KJQJ 25 with ItemIndex 2.
        form.RzComboBox_KJQJ->setCurrentIndex(form.RzComboBox_KJQJ->findText("25"));
        form.DateRangeChoices->button(2)->click();
        form.RzSpinEdit_Day->setValue(7);
        form.btnOk_New->click();
    });
    ASSERT_TRUE(saved);
    // The first column checks below follow the form's fields onto the columns they are stored in.
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{SavedText});
    // The postal code lives in fWhich and the fax number in fPostCode.
    const std::pair<const char *, const char *> columns[] = {
            {"fCompanyName", "华光商贸"},
            {"fLawMan", "王芳"},
            {"fAddress", "长安路1号"},
            {"fWhich", "710000"},
            {"fTel", "029-1234"},
            {"fPostCode", "029-5678"},
            {"fEmail", "a@b.cn"},
            {"fZK", "0.85"},
            {"HP_SX1", "属性1"},
            {"HP_SX5", "属性5"},
            {"fExcelPageSetup", "1.5,2,1,1,0.5,0.5"},
    };
    for (const auto &[column, value] : columns)
        EXPECT_EQ(company(column), value) << column;
    // The flags are only checked as not "0", since their stored true value is not pinned down
    // here.
    for (const char *flag : {"fIsOrderKC", "fBoolean2", "fIsFSCK"})
        EXPECT_NE(company(flag), "0") << flag;

    ko::IniFile ini(client::SystemSetOptions::Path().toStdString());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.read("CurrentWork", "ItemIndex"), "2");
    EXPECT_EQ(ini.read("CurrentWork", "Day"), "7");
    EXPECT_EQ(ini.read("CurrentWork", "KJQJ"), "25");

    // A new data module reads everything back from the server and the file.
    m_data.reset();
    m_data = std::make_unique<client::TData>();
    m_data->cn().connect("127.0.0.1", m_server->port());
    ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
    inWindow([&](TSystemSetFrm &form) {
        EXPECT_EQ(form.RzDBEdit_CompanyName->text(), "华光商贸");
        EXPECT_EQ(form.RzDBEdit_PostCode->text(), "710000");
        EXPECT_EQ(form.RzDBEdit_Fax->text(), "029-5678");
        EXPECT_TRUE(form.RzDBCheckBox_DataRights->isChecked());
        EXPECT_EQ(form.RzDBEdit_HP_SX[2]->text(), "属性3");
        EXPECT_EQ(form.MarginEdits[1]->text(), "2");
        EXPECT_EQ(form.DateRangeChoices->checkedId(), 2);
        EXPECT_EQ(form.RzSpinEdit_Day->value(), 7);
        EXPECT_TRUE(form.RzSpinEdit_Day->isEnabled());
        EXPECT_EQ(form.RzComboBox_KJQJ->currentText(), "25");
        // The period day keeps its stored value but is disabled, because the stored choice is 2.
        EXPECT_FALSE(form.RzComboBox_KJQJ->isEnabled());
    });
}

TEST_F(SystemSetTest, CancelKeepsTheServerAndTheFileAsTheyWere)
{
    const bool saved = inWindow([&](TSystemSetFrm &form) {
        type(form.RzDBEdit_CompanyName, "不要保存");
        pickLevel(form, 5);
        form.DateRangeChoices->button(4)->click();
        form.btnCancel_New->click();
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(m_messages->texts().empty());
    EXPECT_EQ(company("fCompanyName"), "青禾示范贸易有限公司");
    EXPECT_EQ(company("fAuditNum"), "2");
    EXPECT_EQ(billItems(), (Rows{{"041", "Auditing2", "二审"}}));
    EXPECT_FALSE(iniExists());
    // Also checks that the data module's cached row was reverted, not only the server.
    EXPECT_EQ(m_data->dataSet("CompanyInfo").fieldByName("fCompanyName").asString(),
              "青禾示范贸易有限公司");
}

TEST_F(SystemSetTest, StoredOptionsOutOfRangeFallBackToTheDefaults)
{
    struct Case
    {
        const char *text;
        int itemIndex, day;
        const char *kjqj;
    };
    // The first case is read back as written. In every other case each field comes back as its
    // default (0, 1 and "1"), and so does a missing file.
    const Case cases[] = {
            {"[CurrentWork]\nItemIndex=3\nDay=12\nKJQJ=31\n", 3, 12, "31"},
            {"[currentwork]\nitemindex=9\nday=0\nkjqj=32\n", 0, 1, "1"},
            {"[CurrentWork]\nItemIndex=x\nDay=31\nKJQJ=\n", 0, 1, "1"},
            {"", 0, 1, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Removed first so that no earlier case's file is left behind; an empty text means that no
        // file is written.
        QFile::remove(client::SystemSetOptions::Path());
        if (*c.text) {
            ko::IniFile ini(client::SystemSetOptions::Path().toStdString());
            ini.setText(c.text);
            // The fixture's client folder has no `System` folder, so it is created before saving.
            QDir().mkpath(m_home->path() + "System");
            ASSERT_TRUE(ini.save());
        }
        const client::SystemSetOptions options = client::SystemSetOptions::Load();
        EXPECT_EQ(options.ItemIndex, c.itemIndex);
        EXPECT_EQ(options.Day, c.day);
        EXPECT_EQ(options.KJQJ, c.kjqj);
    }
}

} // namespace
} // namespace ko::test
