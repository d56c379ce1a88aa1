/*
 * Runs poppler's command-line tools on a PDF and parses what they print. The layout text is split
 * into pages at form feeds and then into lines, dropping blank lines and trimming line ends. The
 * bounding-box output is matched page by page and word by word with regular expressions, and the
 * count comes from pdfinfo's Pages line. Failures are reported as gtest expectations, so a missing
 * tool or a failed run fails the test, yet the caller still gets whatever output there was.
 */
#include "tests/client/print/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace ko::test {

QString PdfText::run(const QString &program, const QStringList &arguments)
{
    // Looks the tool up on PATH, so the failure names the missing program.
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString()
                                 << " is missing: install poppler-utils (scripts/setup.sh)";
    QProcess process;
    process.start(path, arguments);
    // Waits up to 60 s for the tool to finish.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<QStringList> PdfText::Pages(const QString &path)
{
    // Form feeds separate the pages; "-" sends the text to standard output.
    QStringList pages = run("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"}).split('\f');
    // The last page ends in a form feed too.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    QList<QStringList> result;
    static const QRegularExpression trailing("\\s+$");
    for (const QString &page : pages) {
        QStringList lines;
        for (QString line : page.split('\n')) {
            // Removing trailing blanks lets the tests' end-of-line anchors match.
            line.remove(trailing);
            if (!line.isEmpty())
                lines << line;
        }
        result << lines;
    }
    return result;
}

QList<QList<PdfText::Word>> PdfText::Words(const QString &path)
{
    const QString html = run("pdftotext", {"-bbox", "-enc", "UTF-8", path, "-"});
    // Non-greedy and dot-all, so each page's words stay with their own page element.
    static const QRegularExpression page("<page [^>]*>(.*?)</page>",
                                         QRegularExpression::DotMatchesEverythingOption);
    // Expects the attributes in the order pdftotext writes them; entities in the text are left
    // escaped.
    static const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                         "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    QList<QList<Word>> pages;
    for (auto p = page.globalMatch(html); p.hasNext();) {
        const QString body = p.next().captured(1);
        QList<Word> words;
        for (auto w = word.globalMatch(body); w.hasNext();) {
            const auto m = w.next();
            // The corners (xMin, yMin) and (xMax, yMax) become the box in points from the page's
            // top left.
            words << Word{m.captured(5),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
        }
        pages << words;
    }
    return pages;
}

int PdfText::PageCount(const QString &path)
{
    // Multiline, so ^ and $ match the single count line; without a match the expectation fails and
    // 0 is returned.
    static const QRegularExpression pages("^Pages:\\s+(\\d+)$",
                                          QRegularExpression::MultilineOption);
    const auto m = pages.match(run("pdfinfo", {path}));
    EXPECT_TRUE(m.hasMatch());
    return m.captured(1).toInt();
}

} // namespace ko::test
