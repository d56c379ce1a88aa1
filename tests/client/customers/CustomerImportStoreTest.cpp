#include "client/customers/CustomerImportStore.h"
#include "client/customers/CustomerImportCheck.h"
#include "client/customers/MainWindowLayout.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/export/GridExport.h"
#include "client/export/GridExportRows.h"
#include "client/import/ImportFileReader.h"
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
        return CustomerImportCheck::Run(rows, CustomerImportCheck::AutoMapping(rows.first().cells),
                                        options, CustomerImportStore::Load());
    }

    /// Every stored customer as "BH|MC|QC|DQID|XYED|ZT|YXJE|DH", ordered by number.
    QStringList storedCustomers()
    {
        QStringList out;
        const auto rows = query("select BH, MC, QC, DQID, XYED, ZT, YXJE, DH from KH order by BH");
        for (const auto &row : rows.rows) {
            QStringList cells;
            for (const Value &v : row)
                cells << QString::fromStdString(v.toText());
            out << cells.join('|');
        }
        return out;
    }

    /// Writes the customer list as the main window's export does, every column shown.
    QString exportList(TGridExportFormat::Format format, const QString &name)
    {
        client::DbGrid &grid = *m_window->layoutWidgets().customerGrid;
        for (client::DbGridColumn *column : grid.columns())
            column->setVisible(true);
        const QString path = QString::fromStdString(m_out.path()) + name + "."
                             + TGridExportFormat::Extension(format);
        EXPECT_TRUE(client::TGridExport::Write(client::TGridExportRows::FromGrid(grid), format,
                                               path, "客户"));
        return path;
    }

    TempDir m_out;
};

TEST_F(CustomerImportStoreTest, AnExportedListImportsBackUnchangedFromEveryReadableType)
{
    // Customers as the customer window stores them: 非使用中 is yes or no, never unset.
    exec("update KH set ZT=0");
    exec("update KH set DQID=4, XYED=1234.5, ZT=1, DH='021-1' where ID=5");
    exec("update KH set YXJE=12.25, QC='丙,\"全称\"' where ID=3");
    openWindow();
    const QStringList before = storedCustomers();
    for (const TGridExportFormat::Format format :
         {TGridExportFormat::Xls, TGridExportFormat::Csv, TGridExportFormat::Txt,
          TGridExportFormat::Xlsx}) {
        SCOPED_TRACE(TGridExportFormat::Extension(format).toStdString());
        const QString first = exportList(format, "first");
        exec("delete from KH");
        const CustomerImportPlan plan = checkFile(first, {});
        ASSERT_TRUE(plan.acceptable()) << plan.refusals.first().reason.toStdString();
        EXPECT_EQ(plan.additions.size(), 5);
        CustomerImportStore::Apply(plan);
        EXPECT_EQ(storedCustomers(), before);
        m_data->Kh().close();
        m_data->Kh().open();
        const QString second = exportList(format, "second");
        QStringList firstRows, secondRows;
        for (const auto &row : client::ImportFileReader::Read(first))
            firstRows << row.cells.join('|');
        for (const auto &row : client::ImportFileReader::Read(second))
            secondRows << row.cells.join('|');
        EXPECT_EQ(secondRows, firstRows);
    }
}

TEST_F(CustomerImportStoreTest, UpdatesAndAdditionsGoInOneApply)
{
    openWindow();
    const QString path = QString::fromStdString(m_out.path()) + "list.csv";
    writeFile(path, toGb18030("编号,简称,所属地区,电话\r\n001,甲公司,上海,021-9\r\n"
                              "010,新公司,华南,020-1\r\n"));
    const CustomerImportPlan plan
            = checkFile(path, {CustomerImportOptions::Key::Number,
                               CustomerImportOptions::Duplicates::Update, false, 0});
    ASSERT_TRUE(plan.acceptable());
    CustomerImportStore::Apply(plan);
    const auto rows = query("select ID, BH, MC, QC, DQID, DH, PriceLevel from KH where BH in "
                            "('001','010') order by BH");
    ASSERT_EQ(rows.rows.size(), 2u);
    QStringList got;
    for (const auto &row : rows.rows) {
        QStringList cells;
        for (const Value &v : row)
            cells << QString::fromStdString(v.toText());
        got << cells.join('|');
    }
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
    EXPECT_EQ(query("select count(*) from DQ").rows[0][0].toInt(), 4);
}

} // namespace
} // namespace ko::test
