/*
 * Tests the shared single-table list as it is opened for print templates. A real server holds the
 * templates with IDs 3 and 8. `inList` calls `OpenSingleTableList` with a `ModalFormScript` that
 * sorts each modal dialog by type: the list goes to the `list` callback, and each edit window it
 * opens goes to `edit`. `listed` walks the dataset behind the list's grid, and `stored` reads the
 * table from the server in ID order, so a test can compare what is shown with what was saved. The
 * last test reaches the same list through the settings window's button.
 */
#include "client/system/OpenSingleTableList.h"
#include "client/system/TRs_SingleFrm.h"
#include "client/system/TSystemSetFrm.h"
#include "client/system/TfrmPub_PrintModalEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/session/Dm.h"
#include "client/system/OpenSystemSet.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/session/LoginTestBase.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ko::test {
namespace {

using client::TfrmPub_PrintModalEdit;
using client::TRs_SingleFrm;

/// A real server with two print templates (IDs 3 and 8).
class PrintModalListTest : public LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        exec("delete from pub_PrintModal");
        exec("insert into pub_PrintModal(ID,ObjectName,FileName,DetailRowBegin) "
             "values(3,'采购入库单','/m/in.xls',4)");
        exec("insert into pub_PrintModal(ID,ObjectName,FileName,DetailRowBegin) "
             "values(8,'销售出库单','/m/out.xlsx',6)");
        m_messages = std::make_unique<client::MessageScript>();
    }
    void TearDown() override
    {
        m_messages.reset();
        LoginTestBase::TearDown();
    }

    /// Opens the template list as the settings window does; `list` runs in the list once it is
    /// on screen, `edit` in each edit window the list opens.
    void inList(const std::function<void(TRs_SingleFrm &)> &list,
                const std::function<void(TfrmPub_PrintModalEdit &)> &edit = {},
                const QString &queryTable = "Pub_PrintModal")
    {
        // Set only when the list dialog itself was seen. Without it, a list that never opened
        // would let every check inside the callback pass unnoticed.
        bool seen = false;
        client::ModalFormScript script([&](QDialog &dialog) {
            if (auto *l = qobject_cast<TRs_SingleFrm *>(&dialog)) {
                seen = true;
                list(*l);
            } else if (auto *e = qobject_cast<TfrmPub_PrintModalEdit *>(&dialog); e && edit) {
                edit(*e);
            }
        });
        // The second name is the table and the last is the table the list queries.
        // `TheDateFilterShowsOnlyWhenTheQueryTableDiffers` varies the last one.
        client::OpenSingleTableList(nullptr, m_data->dataSet("Pub_PrintModal"), "打印模板设置",
                                    "Pub_PrintModal", "RQ", queryTable);
        EXPECT_TRUE(seen);
    }

    /// The templates the list's grid shows, in its order: ID, document, file.
    static std::vector<std::string> listed(TRs_SingleFrm &form)
    {
        std::vector<std::string> out;
        client::ClientDataSet &ds = *form.Rows().dataSet();
        // Walks the dataset from its first row and moves its current record, so the result follows
        // the dataset's own order, not ID order.
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back(ds.fieldByName("ID").asString() + " "
                          + ds.fieldByName("ObjectName").asString() + " "
                          + ds.fieldByName("FileName").asString());
        return out;
    }

    std::vector<std::string> stored()
    {
        std::vector<std::string> out;
        // Ordered by ID on the server, so the comparison does not depend on where the list
        // inserted a row.
        for (const auto &row : query("select ID,ObjectName,FileName,DetailRowBegin from "
                                     "pub_PrintModal order by ID")
                                       .rows)
            out.push_back(row.at(0).toText() + " " + row.at(1).toText() + " " + row.at(2).toText()
                          + " " + row.at(3).toText());
        return out;
    }

    std::unique_ptr<client::MessageScript> m_messages;
};

TEST_F(PrintModalListTest, TheListShowsTheStoredTemplatesInItsThreeColumns)
{
    inList([&](TRs_SingleFrm &form) {
        EXPECT_EQ(form.windowTitle(), "打印模板设置");
        EXPECT_EQ(listed(form),
                  (std::vector<std::string>{"3 采购入库单 /m/in.xls", "8 销售出库单 /m/out.xlsx"}));
        struct Column
        {
            QString field, title;
            int width;
        };
        std::vector<Column> columns;
        for (client::DbGridColumn *c : form.DBGrid1->columns())
            columns.push_back({c->fieldName(), c->title(), c->width()});
        // The grid shows the document, the file and the first detail row with these titles and
        // widths, and no ID column.
        const std::vector<Column> expected = {{"ObjectName", "单据名称", 57},
                                              {"FileName", "Excel打印模板", 300},
                                              {"DetailRowBegin", "明细数据开始行", 57}};
        // `ASSERT` rather than `EXPECT`, so the loop below never indexes past the shorter vector.
        ASSERT_EQ(columns.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(columns[i].field, expected[i].field);
            EXPECT_EQ(columns[i].title, expected[i].title);
            EXPECT_EQ(columns[i].width, expected[i].width);
        }
        // Same table for list and query: no date filter, no tree, no status tabs.
        EXPECT_FALSE(form.PanelHead->isVisible());
        EXPECT_FALSE(form.PanelLeft->isVisible());
        EXPECT_FALSE(form.TabStatus->isVisible());
        EXPECT_TRUE(form.btnDel->isVisible());
        EXPECT_TRUE(form.aDel->isEnabled());
        EXPECT_TRUE(form.btnTotal->isVisible());
        EXPECT_EQ(form.btnModify->text(), "编辑");
    });
    EXPECT_TRUE(m_messages->texts().empty());
}

TEST_F(PrintModalListTest, TheDateFilterShowsOnlyWhenTheQueryTableDiffers)
{
    // A differently cased table name still counts as the same table, so the comparison ignores
    // case; only a different name shows the date filter.
    const std::pair<const char *, bool> cases[] = {
            {"Pub_PrintModal", false},
            {"pub_printmodal", false},
            {"Pub_PrintModalView", true},
    };
    for (const auto &[queryTable, shown] : cases) {
        SCOPED_TRACE(queryTable);
        // Each case opens a fresh list, so one case's panel state cannot carry over into the next.
        inList([&](TRs_SingleFrm &form) { EXPECT_EQ(form.PanelHead->isVisible(), shown); }, {},
               queryTable);
    }
}

TEST_F(PrintModalListTest, AnAddedTemplateIsNumberedAfterTheLargestIDAndListedAtOnce)
{
    // A fixed path, so the edit window never opens a real file dialog.
    TfrmPub_PrintModalEdit::SetOpenDialog(
            [](QWidget *, const QString &, const QString &) { return QString("/m/ret.xls"); });
    QString editCaption;
    inList(
            [&](TRs_SingleFrm &form) {
                // Triggering runs the modal edit window, and the `edit` callback below runs inside
                // it. By the time `trigger` returns, the window is closed and the list already
                // holds the saved row.
                form.aNew->trigger();
                // Inserted where the list stood; listed with the others at once.
                std::vector<std::string> rows = listed(form);
                // Sorted because the row sits where the list's cursor stood, not necessarily at
                // the end.
                std::sort(rows.begin(), rows.end());
                EXPECT_EQ(rows, (std::vector<std::string>{"3 采购入库单 /m/in.xls",
                                                          "8 销售出库单 /m/out.xlsx",
                                                          "9 销售退货单 /m/ret.xls"}));
            },
            [&](TfrmPub_PrintModalEdit &edit) {
                editCaption = edit.windowTitle();
                // Entry 3 of the document list is expected to store as "销售退货单". `activated` is
                // emitted by hand because `setCurrentIndex` does not emit it.
                edit.RzDBComboBox_ObjectName->setCurrentIndex(3);
                emit edit.RzDBComboBox_ObjectName->activated(3);
                edit.RzDBButtonEdit_FileName->button()->click();
                edit.RzDBEdit_DetailRowBegin->setFocus();
                QTest::keyClicks(edit.RzDBEdit_DetailRowBegin, "7");
                edit.btnOk_New->click();
            });
    // This fixture's `TearDown` does not clear the hook, so the test clears it itself.
    TfrmPub_PrintModalEdit::SetOpenDialog({});
    EXPECT_EQ(editCaption, "打印模板设置");
    // The new row gets ID 9, one past the largest stored ID of 8, and keeps the first row of 7
    // that was typed in.
    EXPECT_EQ(stored(),
              (std::vector<std::string>{"3 采购入库单 /m/in.xls 4", "8 销售出库单 /m/out.xlsx 6",
                                        "9 销售退货单 /m/ret.xls 7"}));
}

TEST_F(PrintModalListTest, TheSettingsButtonOpensTheTemplateList)
{
    std::vector<QString> windows;
    // Both windows pass through one script: the settings window first, then the list opened from
    // its button, nested inside the click. `windows` records their object names in that order.
    client::ModalFormScript script([&](QDialog &dialog) {
        windows.push_back(dialog.objectName());
        if (auto *settings = qobject_cast<client::TSystemSetFrm *>(&dialog)) {
            EXPECT_TRUE(settings->btnPrintModal->isEnabled());
            // The click blocks while the list is modal, so the list branch runs and exits before
            // Cancel closes the settings.
            settings->btnPrintModal->click();
            settings->btnCancel_New->click();
        } else if (auto *list = qobject_cast<TRs_SingleFrm *>(&dialog)) {
            EXPECT_EQ(list->windowTitle(), "打印模板设置");
            EXPECT_EQ(listed(*list), (std::vector<std::string>{"3 采购入库单 /m/in.xls",
                                                               "8 销售出库单 /m/out.xlsx"}));
            // Closing the list through its exit action lets the button click above return.
            list->aExit->trigger();
        }
    });
    client::OpenSystemSet(nullptr);
    EXPECT_EQ(windows, (std::vector<QString>{"SystemSetFrm", "Rs_SingleFrm"}));
    EXPECT_EQ(script.cancelled(), 0);
}

} // namespace
} // namespace ko::test
