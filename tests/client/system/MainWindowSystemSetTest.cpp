/*
 * Tests the system settings entry of the main window. Triggering the mnuSystemSet action opens
 * TSystemSetFrm modally, and each test drives the dialogs through ModalFormScript callbacks that
 * act on every dialog shown and record its object name. The second test opens the print template
 * list (Rs_SingleFrm) from the settings and closes it. It then checks that the follow-up grid is
 * still bound to sEditTable and Crm_DataSet, so listing and adding contacts keep working.
 */
#include "client/system/TRs_SingleFrm.h"
#include "client/system/TSystemSetFrm.h"

#include "client/customers/MainWindowLayout.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"

#include "client/dbwidgets/DbEdit.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <set>
#include <string>
#include <vector>

namespace ko::test {
namespace {

class MainWindowSystemSetTest : public MainWindowTestBase
{};

TEST_F(MainWindowSystemSetTest, TheMenuEntryOpensTheSettingsOnTheCompanyRow)
{
    openWindow();
    QAction *entry = m_window->findChild<QAction *>("mnuSystemSet");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    QString caption;
    QString companyName;
    // The callback runs for each modal dialog while the script is alive. A failed ASSERT inside it
    // only leaves the lambda. Clicking cancel closes the dialog, so trigger returns.
    client::ModalFormScript script([&](QDialog &dialog) {
        auto *form = qobject_cast<client::TSystemSetFrm *>(&dialog);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        companyName = form->RzDBEdit_CompanyName->text();
        form->btnCancel_New->click();
    });
    entry->trigger();
    // Exactly one dialog, the settings form, must have been shown.
    EXPECT_EQ(script.shown(), std::vector<QString>{"SystemSetFrm"});
    EXPECT_EQ(caption, "系统设置基础资料修改");
    EXPECT_EQ(companyName, "青禾示范贸易有限公司");
    EXPECT_EQ(script.cancelled(), 0);
}

TEST_F(MainWindowSystemSetTest, TheFollowUpGridStillWorksAfterTheTemplateListClosed)
{
    openWindow();
    // Moving to customer 001 decides which contacts the follow-up grid lists.
    ASSERT_TRUE(m_data->Kh().locate("BH", {Value("001")}));
    client::TMainWindowLayout &l = m_window->layoutWidgets();
    l.tabs->setCurrentIndex(0);
    // Walks the grid's dataset from first to eof, which moves its cursor. A multiset keeps
    // repeated names.
    const auto contacts = [&] {
        std::multiset<std::string> names;
        client::ClientDataSet &ds = *l.followUpGrid->dataSource()->dataSet();
        for (ds.first(); !ds.eof(); ds.next())
            names.insert(ds.fieldByName("ContactName").asString());
        return names;
    };
    ASSERT_EQ(contacts(), (std::multiset<std::string>{"张三", "李四"}));

    std::vector<QString> windows;
    {
        client::ModalFormScript script([&](QDialog &dialog) {
            windows.push_back(dialog.objectName());
            if (auto *settings = qobject_cast<client::TSystemSetFrm *>(&dialog)) {
                // Print opens the template list as a nested modal dialog, which the same callback
                // closes with aExit. Cancel then closes the settings, giving the order checked
                // below.
                settings->btnPrintModal->click();
                settings->btnCancel_New->click();
            } else {
                qobject_cast<client::TRs_SingleFrm *>(&dialog)->aExit->trigger();
            }
        });
        m_window->findChild<QAction *>("mnuSystemSet")->trigger();
    }
    ASSERT_EQ(windows, (std::vector<QString>{"SystemSetFrm", "Rs_SingleFrm"}));

    // The grid still lists the contacts of the customer, and a new one is added through it.
    EXPECT_EQ(l.followUpGrid->dataSource(), &m_data->sEditTable());
    // After the template list closes, the grid's source and dataset must be the editing ones
    // again.
    EXPECT_EQ(m_data->sEditTable().dataSet(), &m_data->Crm_DataSet());
    EXPECT_EQ(contacts(), (std::multiset<std::string>{"张三", "李四"}));
    // Types a name into the new contact's name field and confirms. Focus is set first so the key
    // clicks reach that field.
    client::ModalFormScript add([&](QDialog &dialog) {
        auto *name = dialog.findChild<QLineEdit *>("RzDBEdit_ContactName");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, "Wang");
        dialog.findChild<QPushButton *>("btnOk_New")->click();
    });
    l.btnAdd->click();
    EXPECT_EQ(contacts(), (std::multiset<std::string>{"张三", "李四", "Wang"}));
    // The stored row belongs to the customer located above, whose CustId is 1.
    EXPECT_EQ(query("select CustId from Crm_LinkMan where ContactName='Wang'")
                      .rows.at(0)
                      .at(0)
                      .toText(),
              "1");
}

} // namespace
} // namespace ko::test
