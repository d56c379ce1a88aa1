/*
 * Drives the customer import window the way a user would, through the main window's customer menu.
 * The file dialog is replaced by a function that answers with a prepared file, and message boxes
 * take the answers queued on m_messages. A test first calls offerFile and then runImport, in that
 * order, because the window's open button asks the replaced dialog for its path. runImport
 * installs a ModalFormScript whose callback acts inside the opened window. Once the callback
 * returns, the tests check the KH table, the report text, the messages shown and how often the
 * window was cancelled.
 */
#include "client/customers/TfrmCustomImport.h"
#include "client/data/ClientDataSet.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"
#include "tests/client/import/ImportFiles.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace ko::test {
namespace {

using client::MessageAnswer;
using client::TfrmCustomImport;

class CustomImportWindowTest : public MainWindowTestBase
{
protected:
    void TearDown() override
    {
        // The open dialog is set through the class, not on one window. Clearing it stops the
        // lambda holding this test's path from answering a later test's window.
        TfrmCustomImport::SetOpenDialog(nullptr);
        MainWindowTestBase::TearDown();
    }

    /// A file in the test's folder that the open dialog will answer with.
    QString offerFile(const QString &name, const QByteArray &bytes)
    {
        // The name is appended straight onto the folder path, with no separator added here.
        const QString path = QString::fromStdString(m_out.path()) + name;
        writeFile(path, bytes);
        // The path is captured by value, so the lambda still holds it after this function returns.
        // The parent widget and the filter list are ignored.
        TfrmCustomImport::SetOpenDialog([path](QWidget *, const QStringList &) { return path; });
        return path;
    }

    /// Opens the import from the customer menu; `act` works in its window.
    void runImport(const std::function<void(QDialog &)> &act)
    {
        m_forms.reset(); // the script before hands back to its own predecessor when it goes
        // The script stays in m_forms after the import, so a test can read cancelled() once the
        // window has gone.
        m_forms = std::make_unique<client::ModalFormScript>(act);
        // The tests read their results right after this call, so they rely on the trigger
        // returning only after the modal window has been handled by the script.
        m_window->findChild<QAction *>("mnuItem_Import")->trigger();
    }

    // Counts the rows in KH, the table the import writes customers to.
    int storedCustomers() { return int(query("select count(*) from KH").rows[0][0].toInt()); }

    static QString report(QDialog &form)
    {
        return form.findChild<QPlainTextEdit *>("memReport")->toPlainText();
    }

    // A fresh folder for each test, holding the files that offerFile writes.
    TempDir m_out;
};

TEST_F(CustomImportWindowTest, TheEntryNeedsItsOwnRightAndTheRightToAdd)
{
    // Creates group 5. The user opens the window as a member of it, so the user's rights are only
    // the ones inserted below.
    exec("insert into AppUserGroup(ID,gName,bmid) values(5,'市场组',0)");
    struct Case
    {
        QString user;
        QStringList granted;
        bool enabled;
    };
    // Each case gives a user, the rights granted to group 5 and the expected state. The import
    // needs both the import right and the right to add. The sys user gets the entry with no rights
    // inserted.
    const Case cases[] = {{"li", {"mnuItem_Import"}, false},
                          {"li", {"mnuItem_New"}, false},
                          {"li", {"mnuItem_New", "mnuItem_Import"}, true},
                          {"sys", {}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE((c.user + ": " + c.granted.join(',')).toStdString());
        // Clears the rights before each case so that grants from an earlier case do not carry
        // over.
        exec("delete from Sys_GroupFuncRight where UserGroupNo=5");
        for (const QString &name : c.granted)
            exec(("insert into Sys_GroupFuncRight(CompanyCode,UserGroupNo,FuncNodeNo,ObjectName,"
                  "FuncItems,GrantDate) values('KO',5,'03','"
                  + name + "','Run','2024-01-01')")
                         .toStdString());
        // The window and the globals are rebuilt so that the rights are read again for this case.
        m_window.reset();
        m_global = std::make_unique<client::TGlobal>();
        openWindow(c.user, "(5)");
        EXPECT_EQ(m_window->findChild<QAction *>("mnuItem_Import")->isEnabled(), c.enabled);
        // The second import entry, mnuItem_Import1, has to follow the same rule.
        EXPECT_EQ(m_window->findChild<QAction *>("mnuItem_Import1")->isEnabled(), c.enabled);
    }
}

TEST_F(CustomImportWindowTest, ImportsAGb18030FileWithAMappingTheUserChanged)
{
    openWindow();
    offerFile("客户.csv", toGb18030("编号,简称,地区,手机号\r\n001,甲公司,上海,139\r\n"
                                    "020,新客户,浦东,138\r\n"));
    // Queues the Yes that answers the question asked before storing.
    m_messages->answer(MessageAnswer::Yes);
    runImport([&](QDialog &form) {
        form.findChild<QPushButton *>("btnOpen")->click();
        auto *preview = form.findChild<QTableWidget *>("grdPreview");
        // One preview column per file column. Row 0 holds the field choosers, so item(2, 1) is the
        // short name of the second data row.
        ASSERT_EQ(preview->columnCount(), 4);
        EXPECT_EQ(preview->item(2, 1)->text(), "新客户");
        // 地区 and 手机号 are no captions of the customer fields: the user maps them.
        auto *region = form.findChild<QComboBox *>("cbField2");
        auto *phone = form.findChild<QComboBox *>("cbField3");
        EXPECT_EQ(form.findChild<QComboBox *>("cbField1")->currentText(), "简称");
        // Index 0 is the "no field" choice, so the 地区 column starts unmapped.
        EXPECT_EQ(region->currentIndex(), 0);
        region->setCurrentText("所属地区");
        phone->setCurrentText("电话");
        form.findChild<QComboBox *>("cbDuplicates")->setCurrentIndex(1); // update
        form.findChild<QPushButton *>("btnImport")->click();
    });
    EXPECT_EQ(m_forms->cancelled(), 0) << "the window closes itself after storing";
    const auto rows
            = query("select BH, MC, DQID, DH from KH where BH in ('001','020') order by BH");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][3].toText(), "139");
    // Customer 001 already existed and was updated because the duplicates mode is update. Its
    // phone comes from the 手机号 column, and 上海 is region 2.
    EXPECT_EQ(rows.rows[0][2].toInt(), 2);
    EXPECT_EQ(rows.rows[1][1].toText(), "新客户");
    EXPECT_EQ(rows.rows[1][2].toInt(), 3);
    // The list shows the new customer at once.
    EXPECT_TRUE(listedNumbers().count("020"));
}

TEST_F(CustomImportWindowTest, AFileWithFaultsIsReportedAndNothingIsStored)
{
    openWindow();
    offerFile("faults.csv", QString("编号,简称,所属地区,信用额度\r\n030,好的,华东,1\r\n"
                                    "031,,华东,2\r\n032,坏的,火星,3\r\n033,数字,华东,很多\r\n")
                                    .toUtf8());
    // The count before the import, so the test can show that no row at all was stored.
    const int before = storedCustomers();
    QString shown;
    runImport([&](QDialog &form) {
        form.findChild<QPushButton *>("btnOpen")->click();
        form.findChild<QPushButton *>("btnImport")->click();
        shown = report(form);
    });
    EXPECT_EQ(storedCustomers(), before);
    EXPECT_EQ(m_forms->cancelled(), 1) << "the window stays open for another try";
    for (const char *line :
         {"第3行：【简称】为空", "第4行：地区“火星”不存在", "第5行：【信用额度】“很多”不是数字"})
        EXPECT_TRUE(shown.contains(line)) << line << "\n" << shown.toStdString();
    // Row 030 is valid and is not reported, yet it is not stored either, because any fault stops
    // the whole import.
    EXPECT_FALSE(shown.contains("第2行"));
    ASSERT_FALSE(m_messages->shown().empty());
    EXPECT_TRUE(m_messages->shown().back().text.contains("有3行不能导入"));
}

TEST_F(CustomImportWindowTest, ContactColumnsAreOfferedUnderTheirOwnLabels)
{
    openWindow();
    offerFile("contacts.csv", QString("编号,简称,所属地区,联系人,姓名,联系人:手机\r\n"
                                      "040,新客户,华南,周八,吴九,137\r\n")
                                      .toUtf8());
    m_messages->answer(MessageAnswer::Yes);
    runImport([&](QDialog &form) {
        form.findChild<QPushButton *>("btnOpen")->click();
        // 联系人 is the customer's own; the contact's fields carry their label.
        EXPECT_EQ(form.findChild<QComboBox *>("cbField3")->currentText(), "联系人");
        EXPECT_EQ(form.findChild<QComboBox *>("cbField5")->currentText(), "联系人:手机");
        auto *name = form.findChild<QComboBox *>("cbField4");
        EXPECT_EQ(name->currentIndex(), 0);
        // Each choice, the longer labels included, shows whole.
        auto *preview = form.findChild<QTableWidget *>("grdPreview");
        // Each column must be at least as wide as the chooser in its row 0, so the longest label
        // in that chooser can show.
        for (int c = 0; c < preview->columnCount(); ++c)
            EXPECT_GE(preview->columnWidth(c), preview->cellWidget(0, c)->sizeHint().width());
        name->setCurrentText("联系人:姓名");
        ASSERT_EQ(name->currentText(), "联系人:姓名");
        form.findChild<QPushButton *>("btnImport")->click();
    });
    EXPECT_EQ(m_forms->cancelled(), 0);
    // 联系人 is stored on the customer row itself, while 姓名 and 手机, once mapped, become a Crm_LinkMan
    // row for that customer.
    EXPECT_EQ(query("select LXR from KH where BH='040'").rows.at(0)[0].toText(), "周八");
    const auto contacts = query("select a.ContactName, a.Mobile from Crm_LinkMan a inner join KH k "
                                "on a.CustId=k.ID where k.BH='040'");
    ASSERT_EQ(contacts.rows.size(), 1u);
    EXPECT_EQ(contacts.rows[0][0].toText(), "吴九");
    EXPECT_EQ(contacts.rows[0][1].toText(), "137");
    ASSERT_FALSE(m_messages->shown().empty());
    EXPECT_TRUE(m_messages->shown().back().text.contains("增加联系人1个"));
}

TEST_F(CustomImportWindowTest, CancellingHalfwayStoresNothing)
{
    openWindow();
    QString csv = "编号,简称,所属地区\r\n";
    // Twenty thousand rows make the check last long enough for the timer to fire while the
    // progress dialog is showing.
    for (int i = 0; i < 20000; ++i)
        csv += QString("N%1,客户%1,华东\r\n").arg(i);
    offerFile("long.csv", csv.toUtf8());
    const int before = storedCustomers();
    QString shown;
    runImport([&](QDialog &form) {
        form.findChild<QPushButton *>("btnOpen")->click();
        // Pressed while the rows are being checked, as a user would on a long file.
        QTimer cancel;
        // The timer fires on every pass of the event loop. It cancels only once the progress shows
        // the checking step and has moved past zero.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            auto *progress = form.findChild<QProgressDialog *>("ImportProgress");
            if (progress && progress->labelText() == "正在检查…" && progress->value() > 0)
                progress->cancel();
        });
        // An interval of 0 makes the slot run whenever the event loop is idle, including while the
        // progress dialog processes events.
        cancel.start(0);
        // The Yes is queued only to prove that it is never used, because cancelling comes before
        // the question.
        m_messages->answer(MessageAnswer::Yes);
        form.findChild<QPushButton *>("btnImport")->click();
        shown = report(form);
    });
    EXPECT_EQ(storedCustomers(), before);
    EXPECT_TRUE(shown.contains("导入已取消")) << shown.toStdString();
    EXPECT_EQ(m_messages->unusedAnswers(), 1u) << "no question was asked";
}

} // namespace
} // namespace ko::test
