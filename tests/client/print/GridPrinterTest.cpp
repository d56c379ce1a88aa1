/*
 * Tests for the grid printer. Each test fills the customer table through the fixture base, shows
 * columns in a DbGrid and prints them with TGridPrinter to a PDF, a preview or a QPrinter. The
 * output is then read back with PdfText, as layout lines or as word boxes, and compared with what
 * the grid shows. Rows are matched with regular expressions on single lines, so a printed row has
 * to read as number, short name and balance on one line. Page counts are checked three ways: the
 * printer's own count, the form feeds in the text, and pdfinfo.
 */
#include "client/print/GridPrinter.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/print/GridPrintLayout.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/SongFont.h"
#include "tests/client/dbwidgets/DbWidgetsTestBase.h"
#include "tests/client/print/PdfText.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTimer>

namespace ko::test {
namespace {

using client::TGridPrinter;
using client::TGridPrintLayout;

const QString Caption = QStringLiteral("客户资料列表");
// Converts millimetres to PDF points at 72 points per inch and 25.4 mm per inch, so 1 mm is about
// 2.835 pt; it is used for the cell padding below.
constexpr qreal PointsPerMillimetre = 72 / 25.4;

QString footer(int page, int count)
{
    // Builds the footer text on its own rather than through TGridPrintLayout::FooterText, so
    // printed pages are checked against a string the printer code did not make; footer(2, 5) is
    // the second of five pages.
    return QString("第%1页，共%2页").arg(page).arg(count);
}

/// The numbers after `prefix` in the pages' text, in order (prefix followed by three digits).
QList<int> numbered(const QList<QStringList> &pages, const QString &prefix)
{
    // Takes exactly three digits after the prefix, so zero-padded markers such as "w012" give 12;
    // globalMatch finds each marker when wrapped text puts several of them on one line.
    const QRegularExpression number(prefix + "(\\d{3})");
    QList<int> numbers;
    for (const QStringList &lines : pages) {
        for (const QString &line : lines) {
            for (auto m = number.globalMatch(line); m.hasNext();)
                numbers << m.next().captured(1).toInt();
        }
    }
    return numbers;
}

// Both ends are included: range(1, 3) is {1, 2, 3}, and from > to gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> numbers;
    for (int i = from; i <= to; ++i)
        numbers << i;
    return numbers;
}

TEST(GridPrintLayoutTest, FooterPutsInPageNumberAndCount)
{
    // Checks the literal placeholders of the template first, then the substitution for one- and
    // two-digit numbers.
    EXPECT_EQ(TGridPrintLayout::FooterTemplate, "第&[Page]页，共&[Pages]页");
    struct Case
    {
        int page;
        int count;
        QString expected;
    };
    for (const Case &c :
         {Case{1, 1, "第1页，共1页"}, Case{2, 5, "第2页，共5页"}, Case{10, 12, "第10页，共12页"}})
        EXPECT_EQ(TGridPrintLayout::FooterText(c.page, c.count), c.expected);
}

TEST(GridPrinterDocNameTest, ThePrintDialogProposesTheWholeCaptionAsThePdfName)
{
    // The print dialog's proposal: the document name less its last ".suffix", plus ".pdf".
    auto proposed = [](const QString &docName) {
        // The greedy prefix ends at the last dot that has non-blank text after it: "x.y" gives
        // "x". "a.b c" has a blank after its dot and "报表." has nothing after its dot, so neither
        // matches and both stay whole.
        const QRegularExpressionMatch m = QRegularExpression("^(.*)\\.\\S+$").match(docName);
        return (m.hasMatch() ? m.captured(1) : docName) + ".pdf";
    };
    for (const QString caption : {"Korin客户管理软件V1.0.0", "客户资料", "a.b c", "报表.", "x.y"}) {
        SCOPED_TRACE(caption.toStdString());
        // This passes only if DocName hands the dialog a name whose stripping leaves the whole
        // caption; "x.y" passed bare would be proposed as "x.pdf".
        EXPECT_EQ(proposed(TGridPrinter::DocName(caption)), caption + ".pdf");
    }
}

TEST(SongFontTest, SongWhereInstalledElseAFaceWithChineseGlyphs)
{
    const QFont font = client::SongFont(12, true);
    EXPECT_EQ(font.pointSizeF(), 12);
    EXPECT_TRUE(font.bold());
    // The family is compared only where a Song face is installed; otherwise only the glyph
    // coverage below is required.
    if (const QString song = client::InstalledSongFamily(); !song.isEmpty()) {
        EXPECT_EQ(QFontInfo(font).family(), song);
    }
    // QRawFont is built from the face actually resolved, so a fallback face is checked as well.
    const QRawFont raw = QRawFont::fromFont(font);
    for (char32_t c : {U'第', U'页', U'共', U'客', U'户'})
        EXPECT_TRUE(raw.supportsCharacter(c)) << "install a CJK font (fonts-wqy-microhei)";
}

class GridPrinterTest : public DbWidgetsTestBase
{
protected:
    void SetUp() override
    {
        DbWidgetsTestBase::SetUp();
        // Small packets: the printer has to read every one of them.
        m_kh->setPacketRecords(7);
        // Binds the grid to the base's data source, so the columns added later read the customer
        // dataset.
        m_grid.setDataSource(m_source.get());
    }

    /// Number, short name and opening balance shown, the telephone hidden between them.
    void addColumns()
    {
        m_grid.addColumn("BH", "编号", 60);
        m_grid.addColumn("MC", "简称", 100);
        // The hidden column sits between visible ones, so its title and values must be left out,
        // and only the widths 60, 100 and 100 share the page.
        m_grid.addColumn("DH", "电话", 80)->setVisible(false);
        m_grid.addColumn("QCJE", "期初应收款", 100);
    }

    QString pdfPath(const QString &name = "list.pdf") const
    {
        return QString::fromStdString(m_out.path()) + name;
    }

    // Uses the field's display text, so expected balances carry the same formatting the print
    // shows, such as "1,000.50".
    QString shown(const char *name) { return QString::fromStdString(field(name).displayText()); }

    /// Number, short name and balance of every customer as the grid shows them, in order.
    QStringList expectedRows()
    {
        QStringList rows;
        // Walks the dataset from first to eof, which leaves the cursor at the end.
        for (m_kh->first(); !m_kh->eof(); m_kh->next())
            rows << QStringList{shown("BH"), shown("MC"), shown("QCJE")}.join(' ');
        return rows;
    }

    /// The rows of the pages that read as number, short name and balance.
    static QStringList printedRows(const QList<QStringList> &pages)
    {
        // Anchored at both ends, so the caption, the titles, the footers and continuation lines
        // never count as rows; the balance needs digits or commas and then two decimals.
        static const QRegularExpression row("^\\s*(K\\d+)\\s+(C\\d+)\\s+([\\d,]+\\.\\d\\d)$");
        QStringList rows;
        for (const QStringList &lines : pages) {
            for (const QString &line : lines) {
                if (const auto m = row.match(line); m.hasMatch())
                    rows << QStringList{m.captured(1), m.captured(2), m.captured(3)}.join(' ');
            }
        }
        return rows;
    }

    /// Checks the caption on top and the numbered footer at the bottom of every page.
    static void expectCaptionAndFooters(const QList<QStringList> &pages)
    {
        for (int i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            // Three lines at least: caption, titles and footer. ASSERT leaves the helper before
            // first() and last() could read a short page.
            ASSERT_GE(pages[i].size(), 3);
            EXPECT_EQ(pages[i].first().trimmed(), Caption);
            // The expected count is the number of pages read back, so each footer has to agree
            // with the real length of the PDF.
            EXPECT_EQ(pages[i].last().trimmed(), footer(i + 1, int(pages.size())));
        }
    }

    client::DbGrid m_grid;
    TempDir m_out;
};

TEST_F(GridPrinterTest, PagesCarryCaptionTitlesFootersAndEveryRowInOrder)
{
    // With 7-row packets, 100 customers need fifteen packets, so later rows print only if the
    // printer fetches past the first packet.
    addCustomers(100);
    m_kh->open();
    addColumns();
    TGridPrinter printer(m_grid, Caption);
    ASSERT_TRUE(printer.PrintToPdf(pdfPath()));
    const QList<QStringList> pages = PdfText::Pages(pdfPath());
    EXPECT_GE(pages.size(), 2) << "100 rows take more than one page";
    // pdfinfo's count guards against the form-feed split miscounting pages.
    EXPECT_EQ(PdfText::PageCount(pdfPath()), pages.size());
    EXPECT_EQ(printer.pageCount(), pages.size());
    expectCaptionAndFooters(pages);
    // The second non-empty line of every page holds only the visible titles; the hidden telephone
    // title must not appear.
    for (const QStringList &lines : pages)
        EXPECT_EQ(lines.value(1).split(' ', Qt::SkipEmptyParts),
                  QStringList({"编号", "简称", "期初应收款"}))
                << "the titles of the visible columns under the caption";
    // Compares order and completeness, so no row may be lost or repeated at a page break.
    EXPECT_EQ(printedRows(pages), expectedRows());
}

TEST_F(GridPrinterTest, ColumnsShareThePageWidthAsInTheGridAndNumbersStandRight)
{
    addCustomers(12); // balances from 1,000.50 to 12,006.00: numbers of two lengths
    m_kh->open();
    addColumns();
    ASSERT_TRUE(TGridPrinter(m_grid, Caption).PrintToPdf(pdfPath()));
    QBuffer probe;
    QPdfWriter writer(&probe);
    TGridPrinter::SetUpPage(writer);
    // The printer's page setup on a throwaway writer gives the same printable rectangle in points;
    // for a 500 pt body the inner column edges fall 115.4 and 307.7 pt from its left.
    const QRectF body = writer.pageLayout().paintRect(QPageLayout::Point);
    // Visible grid widths 60, 100 and 100.
    const QList<qreal> edges{body.left(), body.left() + body.width() * 60 / 260,
                             body.left() + body.width() * 160 / 260, body.right()};
    // Cell text is expected 1 mm, about 2.83 pt, inside its column edges.
    const qreal padding = 1 * PointsPerMillimetre;
    const QList<QList<PdfText::Word>> pages = PdfText::Words(pdfPath());
    // Twelve rows fit on one page, so all the word boxes come from it.
    ASSERT_EQ(pages.size(), 1);
    static const QRegularExpression amount("^[\\d,]+\\.\\d\\d$");
    int titles = 0;
    int numbers = 0;
    int amounts = 0;
    for (const PdfText::Word &w : pages[0]) {
        SCOPED_TRACE(w.text.toStdString());
        // Titles must be centred in their column within 1.5 pt, numbers start at the first
        // column's left padding, and amounts of either length end at the last column's right
        // padding.
        const int column = QStringList{"编号", "简称", "期初应收款"}.indexOf(w.text);
        if (column >= 0) {
            ++titles;
            EXPECT_NEAR(w.box.center().x(), (edges[column] + edges[column + 1]) / 2, 1.5);
        } else if (w.text.startsWith('K')) {
            ++numbers;
            EXPECT_NEAR(w.box.left(), edges[0] + padding, 1);
        } else if (amount.match(w.text).hasMatch()) {
            ++amounts;
            EXPECT_NEAR(w.box.right(), edges[3] - padding, 1);
        }
    }
    // Each kind must be found in full, so a missing or split word fails instead of skipping its
    // position check.
    EXPECT_EQ(titles, 3);
    EXPECT_EQ(numbers, 12);
    EXPECT_EQ(amounts, 12);
}

TEST_F(GridPrinterTest, GridWiderThanThePageShrinksAsAWholeSoShortTextsStayOnOneLine)
{
    addCustomers(10);
    m_kh->open();
    addColumns();
    // A 1400-wide address column makes the grid far wider than the page, so every column has to
    // shrink.
    m_grid.addColumn("DZ", "地址", 1400);
    TGridPrinter printer(m_grid, Caption);
    ASSERT_TRUE(printer.PrintToPdf(pdfPath()));
    // Scaled to the page without its text, the number column would break "K…" numbers.
    EXPECT_EQ(printedRows(PdfText::Pages(pdfPath())), expectedRows());
}

TEST_F(GridPrinterTest, EmptyListPrintsOnePageWithTitles)
{
    // Empties the table; each case then leaves the dataset open with no rows, or closed.
    exec("delete from KH");
    struct Case
    {
        const char *name;
        bool open;
    };
    for (const Case &c : {Case{"open and empty", true}, Case{"closed", false}}) {
        SCOPED_TRACE(c.name);
        if (c.open)
            m_kh->open();
        else
            m_kh->close();
        // Clearing before adding keeps the second case from starting with the first case's columns
        // twice over.
        m_grid.clearColumns();
        addColumns();
        TGridPrinter printer(m_grid, Caption);
        ASSERT_TRUE(printer.PrintToPdf(pdfPath()));
        const QList<QStringList> pages = PdfText::Pages(pdfPath());
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(printer.pageCount(), 1);
        expectCaptionAndFooters(pages);
        // No row line is printed for either an empty or a closed dataset.
        EXPECT_EQ(pages[0].size(), 3) << "caption, titles, footer";
        EXPECT_EQ(pages[0].value(1).split(' ', Qt::SkipEmptyParts),
                  QStringList({"编号", "简称", "期初应收款"}));
    }
}

TEST_F(GridPrinterTest, LongTextsWrapAndACellTallerThanAPageIsCut)
{
    // Four memos: 60 spaced words that must wrap, 120 CJK signs with no spaces followed by a
    // 200-letter word wider than the column, 300 lines too tall for one page, and a short note.
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words << QString("w%1").arg(i, 3, 10, QChar('0'));
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QString("L%1").arg(i, 3, 10, QChar('0'));
    const QString chinese = QString("长").repeated(120);
    const QString longWord = QString(200, 'Z');
    // Contacts K1..K4 of one customer; their introductions are memos, of any length.
    const QStringList notes{words.join(' '), chinese + ' ' + longWord, lines.join('\n'), "短"};
    exec("insert into KH(ID,BH,MC,DQID) values(1,'K1','C1',1)");
    for (int i = 0; i < notes.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        // Contact K(i+1) gets notes[i] as its introduction, so K3 holds the 300 lines.
        exec("insert into Crm_LinkMan(id,CustId,ContactName,introduce) values(" + id + ",1,'K" + id
             + "','" + notes[i].toStdString() + "')");
    }
    // The contacts get a grid and data source of their own instead of the fixture's customer grid.
    const auto contacts = dataSet("pCrm_LinkMan");
    contacts->open();
    client::DataSource source(contacts.get());
    client::DbGrid grid;
    grid.setDataSource(&source);
    grid.addColumn("ContactName", "联系人", 60);
    grid.addColumn("introduce", "介绍", 200);
    TGridPrinter printer(grid, Caption);
    ASSERT_TRUE(printer.PrintToPdf(pdfPath()));
    const QList<QStringList> pages = PdfText::Pages(pdfPath());
    // K1 and K2 share the first page, the cut K3 fills the second, K4 follows on the third.
    ASSERT_EQ(pages.size(), 3);
    expectCaptionAndFooters(pages);
    // The \b after a single digit collects only names K1 to K9 that start a line.
    static const QRegularExpression number("^\\s*(K\\d)\\b");
    QStringList numbers;
    for (const QStringList &page : pages) {
        for (const QString &line : page) {
            if (const auto m = number.match(line); m.hasMatch())
                numbers << m.captured(1);
        }
    }
    EXPECT_EQ(numbers, QStringList({"K1", "K2", "K3", "K4"}));

    // Words w001 to w060 must each appear once, in order, across the pages.
    EXPECT_EQ(numbered(pages, "w"), range(1, 60)) << "every word, in order";
    const auto wordLines = std::count_if(pages[0].begin(), pages[0].end(),
                                         [](const QString &l) { return l.contains('w'); });
    EXPECT_GE(wordLines, 3) << "the words wrap";
    EXPECT_EQ(pages[0].join("").count("长"), 120) << "Chinese text wraps without losing a sign";
    // All 200 letters of the over-wide word must survive on the first page, even though it is
    // broken over lines.
    EXPECT_EQ(pages[0].join("").count('Z'), 200);
    static const QRegularExpression run("Z+");
    for (const QString &line : pages[0]) {
        for (auto m = run.globalMatch(line); m.hasNext();)
            EXPECT_LT(m.next().capturedLength(), 100) << "a word wider than the column breaks";
    }

    // The L markers shown must be at least ten and fewer than all 300, and must run from L001
    // without gaps, so the cell is cut only at its end.
    const QList<int> shown = numbered(pages, "L");
    ASSERT_GE(shown.size(), 10);
    EXPECT_LT(shown.size(), 300);
    EXPECT_EQ(shown, range(1, int(shown.size()))) << "the cell shows its beginning";
    // The ellipsis follows the last marker shown, on the second page where K3 stands; if 45 lines
    // fit, "L045…" is expected.
    EXPECT_TRUE(pages[1].join('\n').contains(QString("L%1…").arg(shown.size(), 3, 10, QChar('0'))))
            << "the last line shown marks the cut";
}

TEST_F(GridPrinterTest, PreviewOpensThroughTheFormScriptWithEveryPage)
{
    addCustomers(100);
    m_kh->open();
    addColumns();
    int previewPages = 0;
    {
        // The script receives the preview form instead of letting it run, and records the
        // preview's page count before closing it.
        client::ModalFormScript forms([&](QDialog &form) {
            auto *preview = form.findChild<QPrintPreviewWidget *>();
            ASSERT_NE(preview, nullptr);
            previewPages = preview->pageCount();
        });
        TGridPrinter(m_grid, Caption).Preview();
        EXPECT_EQ(forms.shown(), std::vector<QString>{"GridPrintPreview"});
        EXPECT_EQ(forms.cancelled(), 1) << "left open by the action, closed by the script";
    }
    // This runs after the script's scope has ended, so no form script is active while the PDF is
    // written.
    ASSERT_TRUE(TGridPrinter(m_grid, Caption).PrintToPdf(pdfPath()));
    EXPECT_GE(previewPages, 2);
    // The preview and the PDF must paginate the same way.
    EXPECT_EQ(previewPages, PdfText::PageCount(pdfPath()));
}

/// Presses the preview's print button and answers the print dialog with "Print to File (PDF)"
/// into `path`.
void printFromPreview(QDialog &preview, const QString &path)
{
    // Zero delay queues the answer, so it runs inside the print dialog's event loop once the
    // action below opens it. With the preview as context object, the call is dropped if the
    // preview is gone.
    QTimer::singleShot(0, &preview, [path] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no print dialog";
            // Rejects any other modal dialog, so the test fails instead of hanging on it.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        auto *printers = dialog->findChild<QComboBox *>("printers");
        // Takes the last entry of the printer list as the file printer; the check below confirms
        // the choice.
        printers->setCurrentIndex(printers->count() - 1);
        EXPECT_EQ(printers->currentText(), QPrintDialog::tr("Print to File (PDF)"));
        // Finds the dialog's widgets by the object names of Qt's own print dialog.
        dialog->findChild<QLineEdit *>("filename")->setText(path);
        dialog->accept();
    });
    // Matches the button by its translated text, so it is found under whatever translation is
    // loaded.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : preview.findChildren<QAction *>()) {
        if (action->text() == print) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no print button";
}

TEST_F(GridPrinterTest, PrintButtonOfThePreviewWritesThePdfFileOrReportsTheFailure)
{
    addCustomers(100);
    m_kh->open();
    addColumns();
    struct Case
    {
        QString path;
        bool written;
    };
    // Uses a writable path and a path in a missing folder; the second must fail with the user
    // message and leave no file.
    for (const Case &c :
         {Case{pdfPath("preview.pdf"), true}, Case{"/no/such/folder/preview.pdf", false}}) {
        SCOPED_TRACE(c.path.toStdString());
        // Records the message boxes of this case instead of showing them.
        client::MessageScript messages;
        int previewPages = 0;
        client::ModalFormScript forms([&](QDialog &form) {
            previewPages = form.findChild<QPrintPreviewWidget *>()->pageCount();
            printFromPreview(form, c.path);
        });
        TGridPrinter(m_grid, Caption).Preview();
        // No cancel in either case: accepting the print dialog closes the preview whether or not
        // the file was written.
        EXPECT_EQ(forms.cancelled(), 0) << "printing closes the preview";
        EXPECT_EQ(QFile::exists(c.path), c.written);
        if (c.written) {
            EXPECT_TRUE(messages.shown().empty());
            const QList<QStringList> pages = PdfText::Pages(c.path);
            // The printed file has as many pages as the preview showed.
            EXPECT_EQ(pages.size(), previewPages);
            expectCaptionAndFooters(pages);
            EXPECT_EQ(printedRows(pages), expectedRows());
        } else {
            EXPECT_EQ(messages.texts(),
                      std::vector<QString>{
                              "打印时发生错误，请确保打印机可用、文件路径正确且没被锁定！"});
        }
    }
}

TEST_F(GridPrinterTest, PrinterGetsThePagesOfItsRangeAndEachCopy)
{
    addCustomers(100);
    m_kh->open();
    addColumns();
    TGridPrinter grid(m_grid, Caption);
    ASSERT_TRUE(grid.PrintToPdf(pdfPath()));
    const int count = PdfText::PageCount(pdfPath());
    ASSERT_GE(count, 2);
    struct Case
    {
        int from; // 0: every page
        int to;
        int copies;
        QStringList footers;
    };
    QStringList all;
    for (int page = 1; page <= count; ++page)
        all << footer(page, count);
    // Cases: page 2 only; all pages in two copies, so the footers run through twice in order;
    // pages 1 and 2.
    for (const Case &c : {Case{2, 2, 1, {footer(2, count)}}, Case{0, 0, 2, all + all},
                          Case{1, 2, 1, {footer(1, count), footer(2, count)}}}) {
        SCOPED_TRACE(c.footers.join(", ").toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(pdfPath("printer.pdf"));
        // Applies the page setup first, then the copies and range that Print has to honour.
        TGridPrinter::SetUpPage(printer);
        printer.setCopyCount(c.copies);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        ASSERT_TRUE(grid.Print(printer));
        QStringList footers;
        for (const QStringList &page : PdfText::Pages(pdfPath("printer.pdf")))
            footers << page.last().trimmed();
        EXPECT_EQ(footers, c.footers);
    }
}

TEST_F(GridPrinterTest, PdfFileThatCannotBeWrittenIsAFailure)
{
    addCustomers(3);
    m_kh->open();
    addColumns();
    const QString folder = QString::fromStdString(m_out.path());
    // A missing folder, an existing folder in place of a file, and an empty path must all fail.
    for (const QString &path : {QString("/no/such/folder/list.pdf"), folder, QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(TGridPrinter(m_grid, Caption).PrintToPdf(path));
    }
    // Hidden files are listed too, so a temporary file left by a failed write cannot go unseen.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << "nothing left behind";
}

} // namespace
} // namespace ko::test
