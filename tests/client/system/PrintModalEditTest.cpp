/*
 * Tests the print-template edit window against a real server on which `pub_PrintModal` holds only
 * the row with ID 4. `SetUp` wraps the data module's `Pub_PrintModal` dataset in a data source of
 * the test's own and starts a message script that records every message box. `inWindow` builds the
 * form on that source and starts `ShowEdit`, which blocks while a `ModalFormScript` runs the
 * test's actions inside the shown dialog. `row` reads the stored columns back afterwards. The file
 * dialog is replaced through the static `SetOpenDialog` hook, which `TearDown` clears again.
 */
#include "client/system/TfrmPub_PrintModalEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/session/AppPath.h"
#include "client/session/Dm.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/session/LoginTestBase.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace ko::test {
namespace {

using client::TfrmPub_PrintModalEdit;

/// A real server with one print template (ID 4) and a data source of the test's own over the
/// data module's template dataset.
class PrintModalEditTest : public LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        // Each test needs account 001 open; `ASSERT_EQ` ends `SetUp` here if connecting fails, so
        // no test body runs.
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        // Leaves ID 4 as the only template, so the first test expects its new row at ID 5.
        exec("delete from pub_PrintModal");
        exec("insert into pub_PrintModal(ID,ObjectName,FileName,DetailRowBegin) "
             "values(4,'采购入库单','/m/in.xls',3)");
        // The source points into a dataset held by `m_data`, which is why `TearDown` releases it
        // before calling the base class's `TearDown`.
        m_source = std::make_unique<client::DataSource>(&m_data->dataSet("Pub_PrintModal"));
        m_messages = std::make_unique<client::MessageScript>();
    }
    void TearDown() override
    {
        // The hook is static and the lambdas set in the tests capture their locals by reference,
        // so it must not outlive the test.
        TfrmPub_PrintModalEdit::SetOpenDialog({});
        m_messages.reset();
        m_source.reset();
        LoginTestBase::TearDown();
    }

    int inWindow(const QString &mode, const std::function<void(TfrmPub_PrintModalEdit &)> &act)
    {
        TfrmPub_PrintModalEdit form(*m_source);
        form.TableName = "Pub_PrintModal";
        form.FormCaption = "打印模板设置";
        // The script must exist before `ShowEdit` opens the modal dialog; `act` then runs while
        // the dialog is on screen and has to close it itself, here by clicking OK.
        client::ModalFormScript script([&](QDialog &) { act(form); });
        // The mode is "A" when a template is added and "M" when the current row is edited; both
        // tests expect 1 after OK.
        return form.ShowEdit(mode);
    }

    std::vector<std::string> row(int id)
    {
        const auto rows = query("select ObjectName,FileName,DetailRowBegin from pub_PrintModal "
                                "where ID="
                                + std::to_string(id))
                                  .rows;
        // An empty vector when no row has this ID, so a failed save shows up as a plain mismatch
        // instead of an exception from `at(0)`.
        if (rows.empty())
            return {};
        std::vector<std::string> out;
        // Only the first row counts, and its three columns are compared as text, so DetailRowBegin
        // 5 becomes "5".
        for (const auto &v : rows.at(0))
            out.push_back(v.toText());
        return out;
    }

    std::unique_ptr<client::DataSource> m_source;
    std::unique_ptr<client::MessageScript> m_messages;
};

TEST_F(PrintModalEditTest, ANewTemplateIsNumberedAndStoresItsDocumentFileAndFirstRow)
{
    QString startFolder;
    QString filter;
    // The stub records the start folder and filter the form offers. It returns a path with a space
    // in it, which must be stored unchanged.
    TfrmPub_PrintModalEdit::SetOpenDialog(
            [&](QWidget *, const QString &folder, const QString &offered) {
                startFolder = folder;
                filter = offered;
                return QStringLiteral("/模板/销售 出库.xlsx");
            });
    const int result = inWindow("A", [&](TfrmPub_PrintModalEdit &form) {
        EXPECT_EQ(form.windowTitle(), "打印模板设置");
        // In add mode the ID is not shown; it is given when the row is saved.
        EXPECT_FALSE(form.RzDBEdit_ID->isVisible());
        client::DbComboBox &documents = *form.RzDBComboBox_ObjectName;
        // Dropping the list down keeps the documents: they are no classification.
        documents.showPopup();
        // `count` and `itemText` are read after the popup has closed, so they show the entries
        // that remain once the list has been dropped down.
        documents.hidePopup();
        QStringList offered;
        for (int i = 0; i < documents.count(); ++i)
            offered << documents.itemText(i);
        EXPECT_EQ(offered, TfrmPub_PrintModalEdit::DocumentNames());
        documents.setCurrentIndex(2);
        // `setCurrentIndex` does not emit `activated` in Qt, so the signal is emitted as a user's
        // pick would emit it; entry 2 is expected to store as "销售出库单".
        emit documents.activated(2);
        // The edit's button runs the hook set above in place of a real file dialog.
        form.RzDBButtonEdit_FileName->button()->click();
        form.RzDBEdit_DetailRowBegin->setFocus();
        QTest::keyClicks(form.RzDBEdit_DetailRowBegin, "5");
        form.btnOk_New->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_messages->texts(), std::vector<QString>{});
    // Compared as `QDir` objects so that two spellings of the same folder, such as one with a
    // trailing separator, still match.
    EXPECT_EQ(QDir(startFolder), QDir(client::AppHome()));
    EXPECT_EQ(filter, TfrmPub_PrintModalEdit::FileFilter());
    // The new row is numbered one past the largest stored ID, so 4 gives 5.
    EXPECT_EQ(row(5), (std::vector<std::string>{"销售出库单", "/模板/销售 出库.xlsx", "5"}));
}

TEST_F(PrintModalEditTest, ADocumentNameMayBeTypedAndACancelledFileChoiceChangesNothing)
{
    bool asked = false;
    // Returning an empty string stands for a cancelled dialog.
    TfrmPub_PrintModalEdit::SetOpenDialog([&](QWidget *, const QString &, const QString &) {
        asked = true;
        return QString();
    });
    // Opened before the window is shown, so edit mode has a current row to work on: the template
    // with ID 4.
    m_data->dataSet("Pub_PrintModal").open();
    const int result = inWindow("M", [&](TfrmPub_PrintModalEdit &form) {
        form.RzDBButtonEdit_FileName->button()->click();
        // A cancelled choice must not even put the dataset into edit state.
        EXPECT_FALSE(form.EditDataSet->editing());
        form.RzDBComboBox_ObjectName->setFocus();
        form.RzDBComboBox_ObjectName->lineEdit()->selectAll();
        // Typed over the selected name, so free text replaces the document name. The apostrophe
        // checks that a quote survives the save.
        QTest::keyClicks(form.RzDBComboBox_ObjectName, "Quote O'Hara");
        form.btnOk_New->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(asked);
    // File and first row stay as stored ("/m/in.xls", 3), and only the name changes.
    EXPECT_EQ(row(4), (std::vector<std::string>{"Quote O'Hara", "/m/in.xls", "3"}));
}

} // namespace
} // namespace ko::test
