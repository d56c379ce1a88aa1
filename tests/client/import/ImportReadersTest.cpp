/*
 * Checks that the import readers turn xlsx, binary xls, SpreadsheetML and CSV input into numbered
 * rows of text cells, and checks the style and day-count helpers the xlsx reader relies on. Each
 * test builds its input with the ImportFiles helpers (writeXlsx, zipOf, toGb18030, writeFile) or
 * from hand-written XML parts. It calls a reader's Read, ReadBytes or Parse and compares the rows
 * through `shown`. Bad input must raise ko::Error, and a progress callback that returns false must
 * raise ImportCancelled. The binary xls tests convert files with soffice and are skipped when it
 * is not on the path.
 */
#include "client/import/CsvImportReader.h"
#include "client/import/ImportFileReader.h"
#include "client/import/SerialDateTime.h"
#include "client/import/SpreadsheetXmlImportReader.h"
#include "client/import/XlsImportReader.h"
#include "client/import/XlsxImportReader.h"
#include "client/import/XlsxStyles.h"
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

// Row one holds an empty cell between filled ones. Row two holds a double quote, a newline inside
// a cell, a leading-zero "001" that writeXlsx keeps as text, and "1234.5" that it writes as a
// number. Row three is empty. Row four ends in an empty cell.
const QList<QStringList> Sheet = {
        {"编号", "简称", "信用额度", "", "备注"},
        {"001", "上海\"甲\"公司", "1234.5", "", "第一行\n第二行"},
        {},
        {"002", "B, Ltd", "", "x", ""},
};

TEST(XlsxImportReaderTest, ReadsTheFirstSheetWithStringsInlineOrShared)
{
    TempDir dir;
    // Both writer modes go into the same temporary directory under different names, so the
    // shared-strings path and the inline-strings path are each read once.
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
    // Each case is a whole file: plain CSV bytes, a zip with no worksheet part, a shared-string
    // index 7 when only index 0 exists, a truncated row, row 5 followed by row 2, a column
    // reference far beyond any sheet width, elements nested where no cell or row may sit, and a
    // styles part that is never closed.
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
            {"a row inside a cell",
             zipOf({{"xl/worksheets/sheet1.xml",
                     sheetHead
                             + "<row r=\"1\"><c r=\"A1\"><row r=\"2\"/></c></row></sheetData>"
                               "</worksheet>"}})},
            {"a cell inside a cell",
             zipOf({{"xl/worksheets/sheet1.xml",
                     sheetHead
                             + "<row><c><v>1</v><c><v>2</v></c></c></row></sheetData>"
                               "</worksheet>"}})},
            {"a damaged styles part",
             zipOf({{"xl/worksheets/sheet1.xml", sheetHead + "</sheetData></worksheet>"},
                    {"xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"14\">"}})},
    };
    // ReadBytes must throw ko::Error for every case. A crash, another exception type or a normal
    // return fails the test.
    for (const Case &c : cases)
        EXPECT_THROW(client::XlsxImportReader::ReadBytes(c.file), Error) << c.what;
}

TEST(XlsxImportReaderTest, FollowsTheWorkbookToItsFirstSheetAndSkipsPhoneticGuides)
{
    // The workbook lists rId9 first, so b.xml must be read instead of sheet1.xml. rId9's target
    // starts with '/' (package-absolute) while rId1's is relative to xl/. The shared strings are
    // found through the relation to strings.xml.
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
    // Rows and cells without an r attribute take the next number, and E1 jumps to column five,
    // leaving C and D empty. The shared string joins its two runs into "上海" and drops the phonetic
    // rPh text. The boolean true reads as "1".
    EXPECT_EQ(shown(client::XlsxImportReader::ReadBytes(file)),
              QStringList({"1:上海|内|||1", "2:2"}));
}

/// Numbers under various formats, one a row: what a spreadsheet program shows of each.
struct FormatCase
{
    // Names the case in failure output only.
    const char *what;
    double value;
    // Custom format code; when empty, the built-in format number `builtIn` applies.
    QString code;
    int builtIn;
    // The text the reader must return for the cell.
    QString shown;
};

// A function-level static so both the xlsx and the binary xls test iterate over the same cases in
// the same order.
const QList<FormatCase> &formatCases()
{
    static const QList<FormatCase> cases{
            {"a date", daySerial(1980, 5, 1), "", 14, "1980-05-01"},
            {"a date and time", daySerial(2024, 2, 29, 13, 45, 30), "", 22, "2024-02-29 13:45:30"},
            {"a time", daySerial(1900, 1, 1, 18, 0, 5) - 1, "", 21, "18:00:05"},
            {"a number with two decimals", 1234.5, "0.00", 0, "1234.5"},
            {"a Chinese date", daySerial(1975, 12, 31), "yyyy\"年\"m\"月\"d\"日\"", 0,
             "1975-12-31"},
            {"a custom date and time", daySerial(2000, 1, 1, 8, 5), "yyyy/m/d h:mm", 0,
             "2000-01-01 08:05:00"},
            {"a built-in date of Chinese locales", daySerial(1990, 1, 2), "", 31, "1990-01-02"},
    };
    return cases;
}

TEST(XlsxImportReaderTest, NumbersWithADateFormatReadAsTheDateTheyShow)
{
    QList<FormatCase> cases = formatCases();
    // These two codes contain letters but no date tokens (a bracketed colour, a quoted word), so
    // they must read as plain numbers. They are kept out of formatCases because the xls test does
    // not use them.
    cases << FormatCase{"a colour section", 42, "[Red]0.00", 0, "42"}
          << FormatCase{"a day in quotes", 7, "0\" days\"", 0, "7"};
    QList<FormattedCell> cells;
    // Case i goes to row i, column 0, so row i of the result belongs to case i.
    for (int i = 0; i < cases.size(); ++i)
        cells << FormattedCell{i, 0, cases[i].value, cases[i].code, cases[i].builtIn};
    TempDir dir;
    const QString path = QString::fromStdString(dir.path()) + "dates.xlsx";
    // No plain rows are passed; the formatted cells alone make up the sheet.
    writeXlsx(path, {}, false, cells);
    const ImportRows rows = client::XlsxImportReader::Read(path);
    // Asserted before the loop so indexing rows[i] cannot run past the end.
    ASSERT_EQ(rows.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows[i].cells, QStringList{cases[i].shown}) << cases[i].what;
}

TEST(XlsxImportReaderTest, DateStylesFollowTheRelationsAndThe1904System)
{
    // Seventeen significant digits let the serial pass through text and parse back to the same
    // double.
    const auto v = [](double serial) { return QByteArray::number(serial, 'g', 17); };
    // Master styles and conditional formats come before and after the cell styles; neither may
    // shift or change them. Style 7 does not exist.
    const QByteArray file = zipOf(
            {{"xl/workbook.xml", "<workbook xmlns:r=\"urn:r\"><workbookPr "
                                 "date1904=\"1\"/><sheets><sheet r:id=\"rId1\"/></sheets>"
                                 "</workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
              "Type=\"x/worksheet\"/><Relationship Id=\"rId2\" Target=\"look.xml\" "
              "Type=\"x/styles\"/></Relationships>"},
             {"xl/look.xml",
              "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
              "</numFmts><cellStyleXfs><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/>"
              "</cellStyleXfs><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
              "<xf numFmtId=\"22\"/></cellXfs><dxfs><dxf><numFmt numFmtId=\"2\" "
              "formatCode=\"d\"/></dxf></dxfs></styleSheet>"},
             {"xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
             {"xl/worksheets/sheet1.xml",
              "<worksheet><sheetData><row><c s=\"1\"><v>" + v(daySerial(2024, 5, 1, 0, 0, 0, true))
                      + "</v></c><c s=\"2\"><v>" + v(daySerial(1999, 12, 31, 12, 30, 0, true))
                      + "</v></c><c><v>45000</v></c><c s=\"7\"><v>3</v></c><c s=\"1\">"
                        "<v>-5</v></c><c s=\"1\" t=\"str\"><v>45000</v></c></row>"
                        "</sheetData></worksheet>"}});
    // Style 1 (format 164) shows a 1904-based date and style 2 (built-in 22) a date and time. The
    // unstyled 45000 and the cell with the missing style 7 stay numbers. The negative -5 under a
    // date style comes back as its number, and a t="str" cell stays text even under a date style.
    EXPECT_EQ(shown(client::XlsxImportReader::ReadBytes(file)),
              QStringList({"1:2024-05-01|1999-12-31 12:30:00|45000|3|-5|45000"}));
}

TEST(XlsxStylesTest, FormatCodesShowDatesByTheirTokens)
{
    using client::NumberShape;
    // Expected shape of each format code. A backslash, '_' or '*' takes the next character
    // literally, so "\\d0" and "_d0*s" hold no date token. "mmm" alone counts as Number. A
    // bracketed locale prefix does not hide the date tokens after it. "mm" next to "ss" counts as
    // minutes. An unclosed quote hides the rest of the code.
    const QList<std::pair<QString, NumberShape>> cases{
            {"General", NumberShape::Number},
            {"0.00", NumberShape::Number},
            {"#,##0;[Red]-#,##0", NumberShape::Number},
            {"0.00E+00", NumberShape::Number},
            {"\\d0", NumberShape::Number},
            {"_d0*s", NumberShape::Number},
            {"mmm", NumberShape::Number},
            {"[$-804]yyyy年m月d日", NumberShape::Date},
            {"DD/MM/YYYY", NumberShape::Date},
            {"m/d/yy h:mm", NumberShape::DateTime},
            {"[h]:mm:ss", NumberShape::Time},
            {"mm:ss", NumberShape::Time},
            {"上午/下午h\"时\"mm\"分\"", NumberShape::Time},
            {"\"unclosed d", NumberShape::Number},
    };
    // Structured binding over each (code, shape) pair; the code is printed on failure.
    for (const auto &[code, shape] : cases)
        EXPECT_EQ(client::XlsxStyles::ShapeOfCode(code), shape) << code.toStdString();
}

TEST(SerialDateTimeTest, DayCountsBecomeCalendarTexts)
{
    using client::NumberShape;
    struct Case
    {
        double serial;
        NumberShape shape;
        bool date1904;
        QString text;
    };
    // Serial 60 gives nothing (see the case). Below one day, 0.5 is no date but a time. In the
    // 1904 system, 0 is its first day. A fraction within a rounding step of midnight rolls over to
    // the next day. A Date shape drops the time part. 9999-12-31 is the last day accepted.
    // Negatives, NaN and the Number shape give an empty text.
    const Case cases[] = {
            {1, NumberShape::Date, false, "1900-01-01"},
            {59, NumberShape::Date, false, "1900-02-28"},
            {60, NumberShape::Date, false, ""}, // the 29th of February 1900 that never was
            {61, NumberShape::Date, false, "1900-03-01"},
            {0.5, NumberShape::Date, false, ""},
            {0.5, NumberShape::Time, false, "12:00:00"},
            {0, NumberShape::Date, true, "1904-01-01"},
            {daySerial(2024, 2, 29) + 0.9999999, NumberShape::DateTime, false,
             "2024-03-01 00:00:00"},
            {daySerial(2024, 2, 29) + 0.75, NumberShape::Date, false, "2024-02-29"},
            {daySerial(9999, 12, 31), NumberShape::Date, false, "9999-12-31"},
            {daySerial(9999, 12, 31) + 1, NumberShape::Date, false, ""},
            {-1, NumberShape::Time, false, ""},
            {std::nan(""), NumberShape::Date, false, ""},
            {45000, NumberShape::Number, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(client::SerialDateTime::Text(c.serial, c.shape, c.date1904), c.text)
                << c.serial << " 1904 " << c.date1904;
}

TEST(XlsxImportReaderTest, TheFuzzerCorpusIsReadOrRefusedCleanly)
{
    // The seeds and every input that once broke the reader: each must be read or refused with
    // ko::Error, nothing else.
    const QDir corpus(KO_XLSX_CORPUS_DIR);
    const QStringList names = corpus.entryList(QDir::Files);
    // Asserted so a wrong directory cannot make the loop pass with nothing to read.
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Only ko::Error is caught. Any other exception escapes to gtest and fails the test.
        try {
            client::XlsxImportReader::ReadBytes(file.readAll());
        } catch (const Error &) {
        }
    }
    QFile seed(corpus.filePath("minimal.xlsx"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    // The seed files also have known contents: row 2 of minimal.xlsx is absent, and styles.xlsx
    // shows a date, a date-time, a time and a plain serial.
    EXPECT_EQ(shown(client::XlsxImportReader::ReadBytes(seed.readAll())),
              QStringList({"1:编号|简称", "3:||1.5|1"}));
    QFile styled(corpus.filePath("styles.xlsx"));
    ASSERT_TRUE(styled.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown(client::XlsxImportReader::ReadBytes(styled.readAll())),
              QStringList({"1:2024-05-01|2024-05-01 12:00:00|06:00:00|43951"}));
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
    // No encoding is passed to Parse, so it must read a UTF-8 byte order mark, plain UTF-8 and
    // GB18030 bytes of the same text into the same rows.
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
    // "a,b\tc,d" has two commas to one tab, so ',' wins. "a\tb\tc,d" has two tabs to one comma.
    // Tabs inside quotes are not counted. A line with no separator at all falls back to ','.
    for (const Case &c : {Case{"a,b\tc,d", ','}, Case{"a\tb\tc,d", '\t'}, Case{"a;b;c", ';'},
                          Case{"\"a\tb\tc\",d", ','}, Case{"abc", ','}})
        EXPECT_EQ(client::CsvImportReader::Separator(c.text), c.separator) << c.text;
    // With tab chosen from the title line, the spaces around " 1 " are kept and the comma in "甲,
    // 乙" stays inside its cell.
    EXPECT_EQ(shown(client::CsvImportReader::Parse("编号\t简称\r\n 1 \t甲, 乙\r\n")),
              QStringList({"1:编号|简称", "2: 1 |甲, 乙"}));
}

TEST(CsvImportReaderTest, RefusesBytesThatAreNoText)
{
    // Invalid in GB18030 as well as in UTF-8: a lead byte followed by a control character.
    EXPECT_THROW(client::CsvImportReader::Parse("a,b\r\n\x81\x05,c\r\n"), Error);
    // After a UTF-8 byte order mark, a byte that is invalid in UTF-8 is refused as well.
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
    // Dropping the last 30 characters leaves the document unclosed, which must throw and not
    // return partial rows.
    EXPECT_THROW(client::SpreadsheetXmlImportReader::Parse(xml.left(xml.size() - 30)), Error);
}

TEST(ImportFileReaderTest, ReadsBinaryXlsThatASpreadsheetProgramWrote)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    // The CSV is written as UTF-8 bytes with CR LF line ends.
    writeFile(folder + "list.csv", QString("编号,简称,信用额度\r\n001,甲公司,12.5\r\n").toUtf8());
    QProcess convert;
    // A user-installation profile inside the temporary directory keeps the conversion from
    // touching the user's own settings.
    convert.start(soffice, {"--headless", "-env:UserInstallation=file://" + folder + "profile",
                            "--infilter=CSV:44,34,76", "--convert-to", "xls", "--outdir", folder,
                            folder + "list.csv"});
    // Waits up to 120000 ms, two minutes, for the converter to exit.
    ASSERT_TRUE(convert.waitForFinished(120000));
    QFile xls(folder + "list.xls");
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    // The first 8 bytes must carry the binary workbook signature, so the next read goes down the
    // xls path and not the zip one.
    ASSERT_TRUE(client::XlsImportReader::IsBinaryWorkbook(xls.peek(8)));
    // The conversion stores "001" as the number 1, so the xls reader returns "1".
    EXPECT_EQ(shown(client::ImportFileReader::Read(folder + "list.xls")),
              QStringList({"1:编号|简称|信用额度", "2:1|甲公司|12.5"}));
}

TEST(ImportFileReaderTest, BinaryXlsDatesReadAsTheSameTextsAsXlsxDates)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup.sh installs it)";
    const QList<FormatCase> &cases = formatCases();
    QList<FormattedCell> cells;
    QStringList expected;
    for (int i = 0; i < cases.size(); ++i) {
        cells << FormattedCell{i, 0, cases[i].value, cases[i].code, cases[i].builtIn};
        // Rows are numbered from 1 while FormattedCell rows start at 0, hence i + 1.
        expected << QString::number(i + 1) + ":" + cases[i].shown;
    }
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    writeXlsx(folder + "dates.xlsx", {}, false, cells);
    QProcess convert;
    convert.start(soffice, {"--headless", "-env:UserInstallation=file://" + folder + "profile",
                            "--convert-to", "xls", "--outdir", folder, folder + "dates.xlsx"});
    ASSERT_TRUE(convert.waitForFinished(120000));
    // The xlsx file and the xls converted from it must both give the same expected texts.
    EXPECT_EQ(shown(client::ImportFileReader::Read(folder + "dates.xlsx")), expected);
    EXPECT_EQ(shown(client::ImportFileReader::Read(folder + "dates.xls")), expected);
}

TEST(ImportFileReaderTest, RefusesUnknownKindsAndStopsWhenAsked)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    // An unknown extension is refused.
    writeFile(folder + "list.doc", "x");
    // The content starts with the zip signature, so a file named .xls that is not a binary
    // workbook is refused.
    writeFile(folder + "fake.xls", "PK\x03\x04 not an old workbook");
    EXPECT_THROW(client::ImportFileReader::Read(folder + "list.doc"), Error);
    EXPECT_THROW(client::ImportFileReader::Read(folder + "fake.xls"), Error);
    // A file that does not exist is refused as well.
    EXPECT_THROW(client::ImportFileReader::Read(folder + "missing.csv"), Error);

    // 5001 rows, large enough that the reader reports progress more than twice.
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
        // The callback returns true on its first call and false on its second, so reading must
        // stop with ImportCancelled right at the second report. The check on calls confirms that
        // no report follows.
        EXPECT_THROW(client::ImportFileReader::Read(folder + name,
                                                    [&](qint64, qint64) { return ++calls < 2; }),
                     client::ImportCancelled)
                << name;
        EXPECT_EQ(calls, 2) << name;
    }
}

} // namespace
} // namespace ko::test
