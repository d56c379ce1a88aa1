/*
 * Tests the step that writes a checked plan into the account database, on top of the main window's
 * fixture data. checkFile reads a file with ImportFileReader and checks it against the snapshot
 * that CustomerImportStore::Load takes from the database. A test then calls
 * CustomerImportStore::Apply and compares the tables as rows of "|"-joined cells. The tests cover
 * a round trip from the window's own export, updates and additions together, and levels and
 * contacts. They also cover an Apply that fails, where it is checked that tables are left as they
 * were, or that the error says what stays when taking the import back fails too.
 */
#include "client/customers/CustomerImportStore.h"
#include "client/customers/CustomerImportCheck.h"
#include "client/customers/MainWindowLayout.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/export/GridExport.h"
#include "client/export/GridExportRows.h"
#include "client/import/ImportFileReader.h"
#include "db/SqliteEngine.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"
#include "tests/client/import/ImportFiles.h"

#include <QFile>

namespace ko::test {
namespace {

using client::CustomerImportCheck;
using client::CustomerImportOptions;
using client::CustomerImportPlan;
using client::CustomerImportStore;
using client::TGridExportFormat;

class CustomerImportStoreTest : public MainWindowTestBase
{
protected:
    CustomerImportPlan checkFile(const QString &path, const CustomerImportOptions &options)
    {
        const client::ImportRows rows = client::ImportFileReader::Read(path);
        // Load reads the database as it stands at this moment. Anything a test inserts afterwards
        // is unknown to the plan.
        return CustomerImportCheck::Run(rows, CustomerImportCheck::AutoMapping(rows.first().cells),
                                        options, CustomerImportStore::Load());
    }

    /// Every stored customer as "BH|MC|QC|DQID|XYED|ZT|YXJE|DH", ordered by number.
    QStringList storedCustomers()
    {
        return rowsOf("select BH, MC, QC, DQID, XYED, ZT, YXJE, DH from KH order by BH");
    }

    /// Writes the customer list as the main window's export does, every column shown.
    QString exportList(TGridExportFormat::Format format, const QString &name)
    {
        client::DbGrid &grid = *m_window->layoutWidgets().customerGrid;
        // Every column is shown so that the export carries hidden fields too, and the round trip
        // covers them.
        for (client::DbGridColumn *column : grid.columns())
            column->setVisible(true);
        const QString path = QString::fromStdString(m_out.path()) + name + "."
                             + TGridExportFormat::Extension(format);
        EXPECT_TRUE(client::TGridExport::Write(client::TGridExportRows::FromGrid(grid), format,
                                               path, "客户"));
        return path;
    }

    /// Every row a query gives, its cells joined by "|".
    QStringList rowsOf(const std::string &sql)
    {
        QStringList out;
        for (const auto &row : query(sql).rows) {
            QStringList cells;
            // A null cell becomes empty text, which is why an unset value shows as nothing between
            // the bars.
            for (const Value &v : row)
                cells << QString::fromStdString(v.toText());
            out << cells.join('|');
        }
        return out;
    }

    QString writeList(const QString &name, const QString &csv)
    {
        const QString path = QString::fromStdString(m_out.path()) + name;
        writeFile(path, csv.toUtf8());
        return path;
    }

    // A level name a member card carries too: the customer window chooses among the levels.
    void addLevels()
    {
        exec("delete from VIPLevel");
        exec("insert into VIPLevel(ID,LevelName,ZK) values(3,'银卡',0.95)");
        exec("insert into VIPLevel(ID,LevelName,ZK) values(4,'金卡',0.9)");
        // A member card named 银卡, like level 3. Expecting LevelID 3 shows that the name is looked
        // up among the levels and not among the cards.
        exec("insert into VIP(ID,VIPName) values(8,'银卡')");
    }

    TempDir m_out;
};

TEST_F(CustomerImportStoreTest, AnExportedListImportsBackUnchangedFromEveryReadableType)
{
    // Customers as the customer window stores them: 非使用中 is yes or no, never unset.
    exec("update KH set ZT=0");
    // Customer 5 gets values off the fixture's defaults. Customer 3's full name holds a comma and
    // quotes, which each file type must carry through unchanged.
    exec("update KH set DQID=4, XYED=1234.5, ZT=1, DH='021-1' where ID=5");
    exec("update KH set YXJE=12.25, QC='丙,\"全称\"' where ID=3");
    openWindow();
    const QStringList before = storedCustomers();
    for (const TGridExportFormat::Format format :
         {TGridExportFormat::Xls, TGridExportFormat::Csv, TGridExportFormat::Txt,
          TGridExportFormat::Xlsx}) {
        SCOPED_TRACE(TGridExportFormat::Extension(format).toStdString());
        const QString first = exportList(format, "first");
        // With every customer deleted, each of the five exported rows comes back as an addition.
        exec("delete from KH");
        const CustomerImportPlan plan = checkFile(first, {});
        ASSERT_TRUE(plan.acceptable()) << plan.refusals.first().reason.toStdString();
        EXPECT_EQ(plan.additions.size(), 5);
        CustomerImportStore::Apply(plan);
        EXPECT_EQ(storedCustomers(), before);
        // Reopening the dataset makes the grid show the imported rows before the second export.
        m_data->Kh().close();
        m_data->Kh().open();
        const QString second = exportList(format, "second");
        QStringList firstRows, secondRows;
        for (const auto &row : client::ImportFileReader::Read(first))
            firstRows << row.cells.join('|');
        for (const auto &row : client::ImportFileReader::Read(second))
            secondRows << row.cells.join('|');
        // The two exports are compared cell by cell as read back, not byte by byte.
        EXPECT_EQ(secondRows, firstRows);
    }
}

TEST_F(CustomerImportStoreTest, UpdatesAndAdditionsGoInOneApply)
{
    openWindow();
    const QString path = QString::fromStdString(m_out.path()) + "list.csv";
    // Number 001 exists and is updated to region 上海 and a new phone. Number 010 is new.
    writeFile(path, toGb18030("编号,简称,所属地区,电话\r\n001,甲公司,上海,021-9\r\n"
                              "010,新公司,华南,020-1\r\n"));
    const CustomerImportPlan plan
            = checkFile(path, {CustomerImportOptions::Key::Number,
                               CustomerImportOptions::Duplicates::Update, false, 0});
    ASSERT_TRUE(plan.acceptable());
    CustomerImportStore::Apply(plan);
    const QStringList got = rowsOf("select ID, BH, MC, QC, DQID, DH, PriceLevel from KH where BH "
                                   "in ('001','010') order by BH");
    // The update keeps the full name and price level it had; the new customer gets the
    // customer window's defaults and the next free number.
    EXPECT_EQ(got, QStringList({"1|001|甲公司|甲公司全称|2|021-9|",
                                "6|010|新公司|新公司|4|020-1|批发价"}));
}

TEST_F(CustomerImportStoreTest, ARefusedApplyLeavesNothingBehindNotEvenTheNewRegions)
{
    openWindow();
    const QString path = QString::fromStdString(m_out.path()) + "list.csv";
    writeFile(path, QString("编号,简称,所属地区\r\n020,新甲,新区\r\n021,新乙,华南\r\n").toUtf8());
    const CustomerImportPlan plan
            = checkFile(path, {CustomerImportOptions::Key::Number,
                               CustomerImportOptions::Duplicates::Skip, true, 1});
    ASSERT_TRUE(plan.acceptable());
    ASSERT_EQ(plan.newRegions.size(), 1);
    // Another user stores a customer under the second number meanwhile.
    exec("insert into KH(ID,BH,MC,DQID) values(" + std::to_string(plan.additions[1].id)
         + ",'999','别人',4)");
    EXPECT_THROW(CustomerImportStore::Apply(plan), Error);
    EXPECT_EQ(query("select count(*) from KH where BH in ('020','021')").rows[0][0].toInt(), 0);
    EXPECT_EQ(query("select count(*) from DQ where MC='新区'").rows[0][0].toInt(), 0);
    // The fixture's four regions remain, and the region Apply made first has been taken back.
    EXPECT_EQ(query("select count(*) from DQ").rows[0][0].toInt(), 4);
}

TEST_F(CustomerImportStoreTest, LevelsAndContactsAreStoredWithTheirCustomers)
{
    addLevels();
    // Customer 2 starts with level 4, so its empty level in the file shows whether an update
    // clears it.
    exec("update KH set LevelID=4 where ID=2");
    openWindow();
    const QString path = writeList(
            "list.csv", "编号,简称,所属地区,折扣等级,联系人:姓名,联系人:手机,联系人:生日\r\n"
                        "001,甲公司,上海,银卡,王新,139,1980-05-01\r\n"
                        "002,乙公司,上海,,,,\r\n"
                        "010,新公司,华南,金卡,钱七,138,\r\n"
                        "011,空公司,华南,,,,\r\n");
    const CustomerImportPlan plan
            = checkFile(path, {CustomerImportOptions::Key::Number,
                               CustomerImportOptions::Duplicates::Update, false, 0});
    ASSERT_TRUE(plan.acceptable()) << plan.refusals.first().reason.toStdString();
    CustomerImportStore::Apply(plan);
    // 001 takes 银卡 (3) and 010 takes 金卡 (4). The empty level clears 002 to null, and 011 never had
    // one.
    EXPECT_EQ(
            rowsOf("select BH, LevelID from KH where BH in ('001','002','010','011') order by BH"),
            QStringList({"001|3", "002|", "010|4", "011|"}));
    // The contacts belong to the customers as stored: the updated one and the new one.
    EXPECT_EQ(rowsOf("select a.id, k.BH, a.ContactName, a.Mobile, a.Birthday from Crm_LinkMan a "
                     "inner join KH k on a.CustId=k.ID where a.id > 3 order by a.id"),
              QStringList({"4|001|王新|139|1980-05-01", "5|010|钱七|138|"}));
    // The fixture holds three contacts, so a.id > 3 picks out the new ones. The two rows without
    // contact values made none.
    EXPECT_EQ(query("select count(*) from Crm_LinkMan").rows[0][0].toInt(), 5);
}

TEST_F(CustomerImportStoreTest, ARefusedContactTakesTheWholeImportBack)
{
    addLevels();
    openWindow();
    const auto snapshot = [this] {
        return rowsOf("select ID, BH, MC, QC, DQID, DH, LevelID, PriceLevel, ZT from KH order by "
                      "ID")
               + rowsOf("select ID, MC, ParentCode from DQ order by ID")
               + rowsOf("select id, CustId, ContactName from Crm_LinkMan order by id");
    };
    const QStringList before = snapshot();
    // A second connection on the account file adds a trigger that aborts any contact named 锁定.
    // That contact is the last one in the file.
    db::SqliteEngine(db::SqliteOptions{m_dir.path() + "data/001/KoData.mdb"})
            .execute("create trigger LinkManRefused before insert on Crm_LinkMan "
                     "when new.ContactName='锁定' begin select raise(abort, 'contact locked'); end",
                     {});
    // An update, new customers in a new region, contacts for both, the last one refused.
    const QString path = writeList("list.csv", "编号,简称,所属地区,电话,折扣等级,联系人:姓名\r\n"
                                               "001,甲公司,新区,021-9,银卡,王新\r\n"
                                               "020,新甲,新区,,金卡,赵一\r\n"
                                               "021,新乙,华南,,,锁定\r\n");
    const CustomerImportPlan plan
            = checkFile(path, {CustomerImportOptions::Key::Number,
                               CustomerImportOptions::Duplicates::Update, true, 1});
    ASSERT_TRUE(plan.acceptable());
    // All three rows name a contact, so Apply reaches the refused one only after the update, the
    // new region and the earlier contacts.
    ASSERT_EQ(plan.contactCount(), 3);
    try {
        CustomerImportStore::Apply(plan);
        FAIL() << "the import was reported stored";
    } catch (const Error &e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("contact locked")) << e.what();
        EXPECT_TRUE(message.contains("没有导入任何数据")) << e.what();
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CustomerImportStoreTest, WhenTheImportCannotBeTakenBackTheMessageSaysWhatStays)
{
    openWindow();
    // Every contact insert is aborted, and deleting from KH is aborted too, so the customers
    // already written cannot be taken back.
    db::SqliteEngine account(db::SqliteOptions{m_dir.path() + "data/001/KoData.mdb"});
    account.execute("create trigger LinkManRefused before insert on Crm_LinkMan "
                    "begin select raise(abort, 'contact locked'); end",
                    {});
    account.execute("create trigger KhKept before delete on KH "
                    "begin select raise(abort, 'customers kept'); end",
                    {});
    const QString path = writeList("list.csv", "编号,简称,所属地区,联系人:姓名\r\n"
                                               "020,新甲,新区,赵一\r\n");
    const CustomerImportPlan plan
            = checkFile(path, {CustomerImportOptions::Key::Number,
                               CustomerImportOptions::Duplicates::Skip, true, 1});
    ASSERT_TRUE(plan.acceptable());
    try {
        CustomerImportStore::Apply(plan);
        FAIL() << "the import was reported stored";
    } catch (const Error &e) {
        const QString message = QString::fromUtf8(e.what());
        // The message has to name both failures and say that data stays in the database, instead
        // of claiming that nothing was imported.
        for (const char *part : {"contact locked", "customers kept", "仍在数据库中"})
            EXPECT_TRUE(message.contains(part)) << e.what();
        EXPECT_FALSE(message.contains("没有导入任何数据")) << e.what();
    }
    // The customer stays with its region, not pointing at a region taken away.
    EXPECT_EQ(rowsOf("select k.BH, d.MC from KH k inner join DQ d on k.DQID=d.ID where k.BH='020'"),
              QStringList({"020|新区"}));
}

} // namespace
} // namespace ko::test
