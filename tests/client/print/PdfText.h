#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace ko::test {

/// A PDF file read back with poppler's command-line tools.
class PdfText
{
public:
    struct Word
    {
        QString text;
        QRectF box; // points, from the page's top left
    };

    /// The text of each page laid out as on paper (pdftotext -layout); empty lines dropped,
    /// the others with trailing blanks removed.
    static QList<QStringList> Pages(const QString &path);
    /// The words of each page with their boxes (pdftotext -bbox).
    static QList<QList<Word>> Words(const QString &path);
    /// The page count pdfinfo reports.
    static int PageCount(const QString &path);

private:
    static QString run(const QString &program, const QStringList &arguments);
};

} // namespace ko::test
