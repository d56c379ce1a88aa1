#include "client/system/TSystemSetFrm.h"

#include "client/dbwidgets/DbEdit.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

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
    client::ModalFormScript script([&](QDialog &dialog) {
        auto *form = qobject_cast<client::TSystemSetFrm *>(&dialog);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        companyName = form->RzDBEdit_CompanyName->text();
        form->btnCancel_New->click();
    });
    entry->trigger();
    EXPECT_EQ(script.shown(), std::vector<QString>{"SystemSetFrm"});
    EXPECT_EQ(caption, "系统设置基础资料修改");
    EXPECT_EQ(companyName, "青禾示范贸易有限公司");
    EXPECT_EQ(script.cancelled(), 0);
}

} // namespace
} // namespace ko::test
