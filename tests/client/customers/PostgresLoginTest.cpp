#include "client/session/Login.h"
#include "client/widgets/ModalForms.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

using namespace ko;
using namespace ko::client;

namespace {

/// The main window's customers on an account database laid out with --init-postgres, reached
/// by a client whose SysConfig.ini asks for it.
class PostgresLoginTest : public test::MainWindowTestBase
{
protected:
    void SetUp() override
    {
        m_engine = test::Engine::Postgres;
        MainWindowTestBase::SetUp();
        // Only the database server holds this customer; the account set's file does not.
        exec("insert into KH(ID,BH,MC,QC,DQID) values(6,'PG6','服务器客户','服务器客户全称',1)");
    }

    /// Starts the client's module afresh (no account database chosen) and logs in as SYS.
    bool logIn()
    {
        m_data->cn().disconnect();
        m_data->cn().connect("127.0.0.1", m_server->port());
        TfrmLogin login;
        EXPECT_TRUE(login.Ready());
        EXPECT_TRUE(login.PrepareShow());
        ModalFormScript script([](QDialog &form) {
            auto *cb = form.findChild<QComboBox *>("cbCode");
            cb->setEditText(QString());
            QTest::keyClicks(cb->lineEdit(), "SYS");
            QTest::mouseClick(form.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        });
        return ExecModalForm(login);
    }
};

TEST_F(PostgresLoginTest, SysConfigChoosesTheAccountDatabaseTheClientLogsInTo)
{
    struct Case
    {
        QString sysConfig;
        bool onServer;
    };
    const Case cases[] = {
            {"[login]\r\ndatabasetype=1\r\n", true},
            {"[login]\r\nuser=SYS\r\n", false},
            {"[login]\r\ndatabasetype=x\r\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sysConfig.toStdString());
        m_home->writeSysConfig(c.sysConfig);
        ASSERT_TRUE(logIn());
        openWindow();
        const std::set<std::string> listed = listedNumbers();
        EXPECT_EQ(listed.count("PG6"), c.onServer ? 1u : 0u);
        if (c.onServer) {
            EXPECT_EQ(listed, (std::set<std::string>{"001", "002", "003", "004", "005", "PG6"}));
        }
        m_window.reset();
    }
}

} // namespace
