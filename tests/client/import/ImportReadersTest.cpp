#include "client/import/CsvImportReader.h"
#include "client/import/ImportFileReader.h"
#include "client/import/SpreadsheetXmlImportReader.h"
#include "client/import/XlsImportReader.h"
#include "client/import/XlsxImportReader.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/import/ImportFiles.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace ko::test {
namespace {

using client::ImportRow;
using client::ImportRows;

/// The rows as "line:cell|cell" texts, which show in a failure what came back.
QStringList shown(const ImportRows &rows)
{
    QStringList lines;
    for (const ImportRow &row : rows)
        lines << QString::number(row.line) + ":" + row.cells.join('|');
    return lines;
}

const QList<QStringList> Sheet = {
        {"编号", "简称", "信用额度", "", "备注"},
        {"001", "上海\"甲\"公司", "1234.5", "", "第一行\n第二行"},
        {},
        {"002", "B, Ltd", "", "x", ""},
};

TEST(XlsxImportReaderTest, ReadsTheFirstSheetWithStringsInlineOrShared)
{
    TempDir dir;
    for (const bool constantMemory : {false, true}) {
        const QString path = QString::fromStdString(dir.path())
                             + (constantMemory ? "inline.xlsx" : "shared.xlsx");
        writeXlsx(path, Sheet, constantMemory);
        const ImportRows rows = client::XlsxImportReader::Read(path);
        // Numbers come back as the file writes them; the empty row 3 is simply absent.
        EXPECT_EQ(shown(rows),
                  QStringList({"1:编号|简称|信用额度||备注",
                               "2:001|上海\"甲\"公司|1234.5||第一行\n第二行", "4:002|B, Ltd||x"}))
                << "constant memory " << constantMemory;
    }
}

TEST(XlsxImportReaderTest, RefusesDamagedWorkbooks)
{
    const QByteArray sheetHead = "<worksheet><sheetData>";
    struct Case
    {
        const char *what;
        QByteArray file;
    };
    const Case cases[] = {
            {"no zip at all", "编号,简称\n"},
            {"a zip without a sheet", zipOf({{"xl/other.xml", "<a/>"}})},
            {"a shared string that does not exist",
             zipOf({{"xl/worksheets/sheet1.xml",
                     sheetHead
                             + "<row r=\"1\"><c "
                               "t=\"s\"><v>7</v></c></row></sheetData></worksheet>"},
                    {"xl/sharedStrings.xml", "<sst><si><t>a</t></si></sst>"}})},
            {"a sheet cut short",
             zipOf({{"xl/worksheets/sheet1.xml", sheetHead + "<row r=\"1\">"}})},
            {"rows out of order",
             zipOf({{"xl/worksheets/sheet1.xml",
                     sheetHead + "<row r=\"5\"/><row r=\"2\"/></sheetData></worksheet>"}})},
            {"a column beyond the limit",
             zipOf({{"xl/worksheets/sheet1.xml",
                     sheetHead
                             + "<row r=\"1\"><c "
                               "r=\"ZZZZ1\"><v>1</v></c></row></sheetData></worksheet>"}})},
    };
    for (const Case &c : cases)
        EXPECT_THROW(client::XlsxImportReader::ReadBytes(c.file), Error) << c.what;
}

TEST(XlsxImportReaderTest, FollowsTheWorkbookToItsFirstSheetAndSkipsPhoneticGuides)
{
    const QByteArray file = zipOf(
            {{"xl/workbook.xml",
              "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"客户\" r:id=\"rId9\"/>"
              "<sheet name=\"其他\" r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
              "Type=\"x/worksheet\"/><Relationship Id=\"rId9\" Target=\"/xl/worksheets/b.xml\" "
              "Type=\"x/worksheet\"/><Relationship Id=\"rId3\" Target=\"strings.xml\" "
              "Type=\"x/sharedStrings\"/></Relationships>"},
             {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
             {"xl/worksheets/b.xml",
              "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>内"
              "</t></is></c><c r=\"E1\" t=\"b\"><v>1</v></c></row><row><c><v>2</v></c></row>"
              "</sheetData></worksheet>"},
             {"xl/strings.xml",
              "<sst><si><r><t>上</t></r><r><t>海</t></r><rPh><t>シャンハイ</t></rPh></si></sst>"}});
    EXPECT_EQ(shown(client::XlsxImportReader::ReadBytes(file)),
              QStringList({"1:上海|内|||1", "2:2"}));
}

TEST(XlsxImportReaderTest, TheFuzzerCorpusIsReadOrRefusedCleanly)
{
    // The seeds and every input that once broke the reader: each must be read or refused with
    // ko::Error, nothing else.
    const QDir corpus(KO_XLSX_CORPUS_DIR);
    const QStringList names = corpus.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        try {
            client::XlsxImportReader::ReadBytes(file.readAll());
        } catch (const Error &) {
        }
    }
    QFile seed(corpus.filePath("minimal.xlsx"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown(client::XlsxImportReader::ReadBytes(seed.readAll())),
              QStringList({"1:编号|简称", "3:||1.5|1"}));
}

TEST(CsvImportReaderTest, ReadsUtf8AndGb18030WithQuotesAndLineNumbers)
{
    // A quoted value spanning two lines: the next record starts on line 4, and the blank
    // line 5 is no record.
    const QString text = "编号,简称,备注\r\n001,\"上海,甲\",\"他说\"\"好\"\"\r\n再见\"\r\n"
                         "002,乙公司,\r\n\r\n003,丙,x";
    const QStringList expected{"1:编号|简称|备注", "2:001|上海,甲|他说\"好\"\r\n再见",
                               "4:002|乙公司|", "6:003|丙|x"};
    struct Case
    {
        const char *encoding;
        QByteArray bytes;
    };
    for (const Case &c : {Case{"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
                          Case{"UTF-8", text.toUtf8()}, Case{"GB18030", toGb18030(text)}})
        EXPECT_EQ(shown(client::CsvImportReader::Parse(c.bytes)), expected) << c.encoding;
}

TEST(CsvImportReaderTest, TakesTheSeparatorFromTheTitleLine)
{
    struct Case
    {
        const char *text;
        char separator;
    };
    for (const Case &c : {Case{"a,b\tc,d", ','}, Case{"a\tb\tc,d", '\t'}, Case{"a;b;c", ';'},
                          Case{"\"a\tb\tc\",d", ','}, Case{"abc", ','}})
        EXPECT_EQ(client::CsvImportReader::Separator(c.text), c.separator) << c.text;
    EXPECT_EQ(shown(client::CsvImportReader::Parse("编号\t简称\r\n 1 \t甲, 乙\r\n")),
              QStringList({"1:编号|简称", "2: 1 |甲, 乙"}));
}

TEST(CsvImportReaderTest, RefusesBytesThatAreNoText)
{
    // Invalid in GB18030 as well as in UTF-8: a lead byte followed by a control character.
    EXPECT_THROW(client::CsvImportReader::Parse("a,b\r\n\x81\x05,c\r\n"), Error);
    EXPECT_THROW(client::CsvImportReader::Parse("\xEF\xBB\xBF"
                                                "a\xFF,b"),
                 Error);
}

TEST(SpreadsheetXmlImportReaderTest, PlacesCellsByTheirIndex)
{
    const QByteArray xml
            = "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:"
              "spreadsheet\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
              "<Worksheet><Table><Row><Cell><Data>编号</Data></Cell><Cell ss:Index=\"3\"><Data>"
              "a&amp;b</Data></Cell></Row><Row ss:Index=\"4\"><Cell><Data>1</Data></Cell></Row>"
              "</Table></Worksheet><Worksheet><Table><Row><Cell><Data>other</Data></Cell></Row>"
              "</Table></Worksheet></Workbook>";
    EXPECT_EQ(shown(client::SpreadsheetXmlImportReader::Parse(xml)),
              QStringList({"1:编号||a&b", "4:1"}));
    EXPECT_THROW(client::SpreadsheetXmlImportReader::Parse(xml.left(xml.size() - 30)), Error);
}

TEST(ImportFileReaderTest, ReadsBinaryXlsThatASpreadsheetProgramWrote)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    writeFile(folder + "list.csv", QString("编号,简称,信用额度\r\n001,甲公司,12.5\r\n").toUtf8());
    QProcess convert;
    convert.start(soffice, {"--headless", "-env:UserInstallation=file://" + folder + "profile",
                            "--infilter=CSV:44,34,76", "--convert-to", "xls", "--outdir", folder,
                            folder + "list.csv"});
    ASSERT_TRUE(convert.waitForFinished(120000));
    QFile xls(folder + "list.xls");
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    ASSERT_TRUE(client::XlsImportReader::IsBinaryWorkbook(xls.peek(8)));
    EXPECT_EQ(shown(client::ImportFileReader::Read(folder + "list.xls")),
              QStringList({"1:编号|简称|信用额度", "2:1|甲公司|12.5"}));
}

TEST(ImportFileReaderTest, RefusesUnknownKindsAndStopsWhenAsked)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    writeFile(folder + "list.doc", "x");
    writeFile(folder + "fake.xls", "PK\x03\x04 not an old workbook");
    EXPECT_THROW(client::ImportFileReader::Read(folder + "list.doc"), Error);
    EXPECT_THROW(client::ImportFileReader::Read(folder + "fake.xls"), Error);
    EXPECT_THROW(client::ImportFileReader::Read(folder + "missing.csv"), Error);

    QList<QStringList> many{{"编号"}};
    for (int i = 0; i < 5000; ++i)
        many << QStringList{QString::number(i)};
    writeXlsx(folder + "many.xlsx", many, false);
    QString csv;
    for (const QStringList &row : many)
        csv += row.join(',') + "\n";
    writeFile(folder + "many.csv", csv.toUtf8());
    for (const char *name : {"many.xlsx", "many.csv"}) {
        int calls = 0;
        EXPECT_THROW(client::ImportFileReader::Read(folder + name,
                                                    [&](qint64, qint64) { return ++calls < 2; }),
                     client::ImportCancelled)
                << name;
        EXPECT_EQ(calls, 2) << name;
    }
}

} // namespace
} // namespace ko::test
