/*
 * Tests exporting the customer grid to files. TGridExportFormat's filter list and extension rule
 * are checked on their own. GridExportTest then presses btnExcel with a replaced save dialog that
 * answers a fixed name and picks a filter by format index, and reads the written file back.
 * expectedLines rebuilds the expected text from the grid's visible columns and the Kh rows, and
 * LibreOffice, when installed, converts the binary and HTML outputs to CSV for comparison.
 */
#include "client/export/GridExport.h"
#include "client/customers/MainWindowLayout.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/export/GridExportFormat.h"
#include "tests/client/customers/MainWindowTestBase.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>

namespace ko::test {
namespace {

using client::TGridExport;
using client::TGridExportFormat;

TEST(GridExportFormatTest, FileTypesAndTheExtensionRule)
{
    // exportAs picks filters.at(format), so the Format values must index this list in this order.
    EXPECT_EQ(TGridExportFormat::Filters(),
              QStringList({"Microsoft Excel (*.xls)", "Comma separated values (*.csv)",
                           "HTML file (*.htm)", "Rich Text Format (*.rtf)", "Text files (*.txt)",
                           "Excel 2007 (*.xlsx)"}));
    struct Case
    {
        QString name;
        TGridExportFormat::Format format;
        QString expected;
    };
    // An extension that already matches the format, ignoring case, is kept ("list.XLS"); any other
    // is extended, so "list.csv" as Txt becomes "list.csv.txt".
    for (const Case &c : {Case{"list.XLS", TGridExportFormat::Xls, "list.XLS"},
                          Case{"list", TGridExportFormat::Xls, "list.xls"},
                          Case{"list.csv", TGridExportFormat::Txt, "list.csv.txt"},
                          Case{"list.Htm", TGridExportFormat::Htm, "list.Htm"},
                          Case{"list.xls", TGridExportFormat::Xlsx, "list.xls.xlsx"}})
        EXPECT_EQ(TGridExportFormat::WithExtension(c.name, c.format), c.expected);
}

class GridExportTest : public MainWindowTestBase
{
protected:
    void TearDown() override
    {
        // Clears the replaced dialog so it does not carry over into the next test.
        TGridExport::SetSaveDialog(nullptr);
        MainWindowTestBase::TearDown();
    }

    /// Presses btnExcel with the save dialog answering `fileName` and the type `format`.
    void exportAs(const QString &fileName, TGridExportFormat::Format format)
    {
        // Captures by value because the hook is stored and called after exportAs returns from this
        // setup.
        TGridExport::SetSaveDialog([=](QWidget *, const QString &, const QStringList &filters,
                                       QString &name, QString &filter) {
            name = fileName;
            filter = filters.at(format);
            return true;
        });
        m_window->findChild<QToolButton *>("btnExcel")->click();
    }

    /// The grid's visible titles and, per customer in list order, the visible values.
    QStringList expectedLines(QChar separator)
    {
        client::DbGrid &grid = *m_window->layoutWidgets().customerGrid;
        QStringList titles;
        QStringList fields;
        // Only visible columns count, in the grid's column order, matching what the export writes.
        for (client::DbGridColumn *column : grid.columns()) {
            if (column->isVisible()) {
                titles << column->title();
                fields << column->fieldName();
            }
        }
        QStringList lines{titles.join(separator)};
        client::ClientDataSet &kh = m_data->Kh();
        // Walks Kh from its first row and moves its cursor, which is why the packet test calls
        // this only after checking the current row.
        for (kh.first(); !kh.eof(); kh.next()) {
            QStringList values;
            for (const QString &field : fields)
                values << QString::fromStdString(kh.fieldByName(field.toStdString()).asString());
            lines << values.join(separator);
        }
        return lines;
    }

    static QString readBack(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
        // Drops the three-byte mark so the text compares against plain lines.
        return QString::fromUtf8(bytes.mid(3));
    }

    TempDir m_out;
};

TEST_F(GridExportTest, DelimitedFilesHoldTheVisibleColumnsOfEveryRow)
{
    openWindow();
    struct Case
    {
        TGridExportFormat::Format format;
        QChar separator;
    };
    // Each line ends in CRLF, including the last.
    for (const Case &c : {Case{TGridExportFormat::Csv, ','}, Case{TGridExportFormat::Txt, '\t'}}) {
        const QString base = QString::fromStdString(m_out.path()) + "/客户";
        exportAs(base, c.format);
        // The name given has no extension; the export adds the format's own extension.
        const QString text = readBack(base + "." + TGridExportFormat::Extension(c.format));
        EXPECT_EQ(text, expectedLines(c.separator).join("\r\n") + "\r\n");
    }
    EXPECT_TRUE(m_messages->shown().empty());
}

TEST_F(GridExportTest, ListArrivingInPacketsIsWrittenWholeAndStaysOnItsRow)
{
    // Set before the window opens, so the list is fetched two rows at a time and the export has to
    // fetch the rest.
    m_data->Kh().setPacketRecords(2);
    openWindow();
    goToCustomer("002");
    client::ClientDataSet &kh = m_data->Kh();
    int scrolls = 0;
    // Wraps afterScroll to count scrolls while still running the original handler; a count of zero
    // means the export fired no scroll events.
    const auto followUps = kh.events().afterScroll;
    kh.events().afterScroll = [&](client::ClientDataSet &d) {
        ++scrolls;
        followUps(d);
    };
    const QString base = QString::fromStdString(m_out.path()) + "/list";
    exportAs(base, TGridExportFormat::Csv);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(kh.fieldByName("BH").asString(), "002");
    EXPECT_EQ(readBack(base + ".csv"), expectedLines(',').join("\r\n") + "\r\n");
}

TEST_F(GridExportTest, SpreadsheetAndHtmlFilesOpenInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    openWindow();
    const QString dir = QString::fromStdString(m_out.path());
    QStringList written;
    for (auto format : {TGridExportFormat::Xls, TGridExportFormat::Xlsx, TGridExportFormat::Htm}) {
        // The format number makes each output name distinct within the shared folder.
        const QString name = QString("list%1").arg(int(format));
        exportAs(dir + "/" + name, format);
        written << dir + "/" + name + "." + TGridExportFormat::Extension(format);
    }
    QDir(dir).mkdir("csv");
    QString errors;
    for (const QString &path : written) {
        // A private profile in the temp folder keeps the conversion away from the user's
        // LibreOffice settings.
        QStringList arguments{"-env:UserInstallation=file://" + dir + "/profile", "--headless"};
        // Without a filter an HTML file would go to the word processor, which is not needed.
        if (path.endsWith(".htm"))
            arguments << "--infilter=HTML (StarCalc)";
        arguments << "--convert-to"
                  << "csv:Text - txt - csv (StarCalc):44,34,76"
                  << "--outdir" << dir + "/csv" << path;
        QProcess process;
        process.start(soffice, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        errors += process.readAllStandardError();
    }
    const QStringList expected = expectedLines(',');
    for (const QString &path : written) {
        SCOPED_TRACE(path.toStdString());
        QFile file(dir + "/csv/" + QFileInfo(path).completeBaseName() + ".csv");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << errors.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), expected.size());
        // A spreadsheet reads "001" in a web page as the number 1: there the comparison
        // starts at the names.
        const int from = path.endsWith(".htm") ? 1 : 0;
        for (int i = 0; i < lines.size(); ++i) {
            // Empty trailing cells and number formats differ by converter: compare the texts
            // that lead each line (number, short and full name).
            EXPECT_EQ(lines[i].trimmed().split(',').mid(from, 3 - from),
                      expected[i].split(',').mid(from, 3 - from));
            if (i == 0 || from == 0) {
                EXPECT_EQ(lines[i].trimmed().split(',').value(0), expected[i].split(',').value(0));
            }
        }
    }
}

TEST_F(GridExportTest, RtfFileHoldsTitlesAndValues)
{
    openWindow();
    const QString path = QString::fromStdString(m_out.path()) + "/list.rtf";
    exportAs(path, TGridExportFormat::Rtf);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\u32534?\\u21495?")) << "编号";
    // One title row plus one row per customer, so the fixture's list holds five customers.
    EXPECT_EQ(rtf.count("\\row"), 6) << "a title row and one per customer";
}

TEST_F(GridExportTest, EmptyListCancelAndFailedWriteAreReported)
{
    openWindow();
    // A path in a folder that does not exist makes the write fail with a single error message.
    exportAs("/no/such/folder/list", TGridExportFormat::Csv);
    EXPECT_EQ(m_messages->texts(),
              std::vector<QString>{"生成文件时发生错误，请确保文件路径正确且没被锁定!！"});
    bool asked = false;
    // Returning false is a cancel; the name offered to the dialog is the window title.
    TGridExport::SetSaveDialog(
            [&](QWidget *, const QString &proposed, const QStringList &, QString &, QString &) {
                asked = true;
                EXPECT_EQ(proposed, m_window->windowTitle());
                return false;
            });
    m_window->findChild<QToolButton *>("btnExcel")->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(m_messages->shown().size(), 1u) << "cancel says nothing";
    exec("delete from KH");
    m_data->Kh().close();
    m_data->Kh().open();
    asked = false;
    m_window->findChild<QToolButton *>("btnExcel")->click();
    // With no rows the export refuses before the save dialog is ever asked.
    EXPECT_FALSE(asked);
    EXPECT_EQ(m_messages->texts().back(), "没有数据,不能导出！");
    EXPECT_EQ(m_messages->shown().back().caption, "错误");
    // The failed write, the cancel and the refusal left no file in the output folder.
    EXPECT_TRUE(QDir(QString::fromStdString(m_out.path())).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace ko::test
