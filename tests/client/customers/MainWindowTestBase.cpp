/*
 * Prepares the shared fixture for the main-window tests. After the login fixture, it connects
 * account set 001, empties the customer, region, classification and follow-up tables, and seeds
 * the rows the tests count on. Scripted message and modal-form handlers come next. TearDown
 * destroys the window before those scripts and the login fixture. openWindow sets the logged-in
 * user and shows a new TfrmMain. listedNumbers walks the Kh data set, and goToCustomer locates a
 * row in it.
 */
#include "tests/client/customers/MainWindowTestBase.h"

#include "client/data/ClientDataSet.h"

#include <QDialog>

namespace ko::test {

void MainWindowTestBase::SetUp()
{
    LoginTestBase::SetUp();
    // ConnectAct must return 0 for account set 001 before any seeding runs.
    ASSERT_EQ(m_data->ConnectAct(databaseKind(), "001"), 0);
    // Tables are emptied first so rows left by other fixtures cannot change the counts the tests
    // check.
    for (const char *table : {"KH", "DQ", "Pub_Project", "Crm_LinkMan", "Crm_CustVisit",
                              "Crm_Custgj", "Crm_HeTong", "Crm_SaleChance"})
        exec(std::string("delete from ") + table);
    // 华东 > 上海 > 浦东, and 华南 on its own.
    for (const char *row : {"1,'华东',0", "2,'上海',1", "3,'浦东',2", "4,'华南',0"})
        exec(std::string("insert into DQ(ID,MC,ParentCode) values(") + row + ")");
    // Root rows have ParentCode 0, and the quoted caption is written with a doubled quote.
    for (const char *row : {"100,'客户来源',0", "101,'O''Brien 介绍',100", "102,'展会',100",
                            "200,'客户状态',0", "201,'正常',200", "300,'信用等级',0",
                            "301,'A级',300", "400,'客户等级',0", "401,'重要',400"})
        exec(std::string("insert into Pub_Project(ItemType,TypeName,ParentCode) values(") + row
             + ")");
    // Customer 005 has region 0 and no classifications, while 002 and 004 share the quoted source.
    for (const char *row : {"1,'001','甲公司','甲公司全称',1,'展会','正常','A级'",
                            "2,'002','乙公司','乙公司全称',2,'O''Brien 介绍','正常',''",
                            "3,'003','丙公司','丙公司全称',3,'展会','','A级'",
                            "4,'004','丁公司','丁公司全称',4,'O''Brien 介绍','',''",
                            "5,'005','戊公司','戊公司全称',0,'','',''"})
        exec(std::string("insert into KH(ID,BH,MC,QC,DQID,Laiy,Zhuangt,Xingy) values(") + row
             + ")");
    for (const char *row : {"1,1,'张三'", "2,1,'李四'", "3,2,'王五'"})
        exec(std::string("insert into Crm_LinkMan(id,CustId,ContactName) values(") + row + ")");
    exec("insert into Crm_CustVisit(id,custid,personnel) values(1,2,'赵六')");
    m_messages = std::make_unique<client::MessageScript>();
    m_forms = std::make_unique<client::ModalFormScript>([](QDialog &) {});
}

void MainWindowTestBase::TearDown()
{
    // The window is destroyed first, while the scripts and the login fixture still exist.
    m_window.reset();
    m_forms.reset();
    m_messages.reset();
    LoginTestBase::TearDown();
}

void MainWindowTestBase::openWindow(const QString &code, const QString &groups)
{
    // The user ID is always 1 and the name 测试员, which the status bar shows.
    m_global->SetLoggedInUser(1, code, "测试员", "", groups);
    m_window = std::make_unique<client::TfrmMain>();
    m_window->show();
}

std::set<std::string> MainWindowTestBase::listedNumbers()
{
    std::set<std::string> numbers;
    client::ClientDataSet &kh = m_data->Kh();
    // A closed list yields an empty set rather than being walked.
    if (!kh.isOpen())
        return numbers;
    // The walk leaves the current record at the end, so callers that need a particular customer
    // call goToCustomer afterwards.
    for (kh.first(); !kh.eof(); kh.next())
        numbers.insert(kh.fieldByName("BH").asString());
    return numbers;
}

void MainWindowTestBase::goToCustomer(const std::string &number)
{
    // An ASSERT inside a void helper ends only this helper on failure, not the calling test.
    ASSERT_TRUE(m_data->Kh().locate("BH", {Value(number)}));
}

} // namespace ko::test
